#!/usr/bin/env bash
# The committed level maps are what their layout sources make: regenerate every layout into a
# temporary folder and compare. A difference means a layout or the kit was edited without running
#   build/<preset>/tools/levelgen/levelgen --out assets/levels assets/levels/src/*.level
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
levelgen=$build/tools/levelgen/levelgen
[ -x "$levelgen" ] || { echo "no levelgen at $levelgen"; exit 1; }

shopt -s nullglob
layouts=("$repo"/assets/levels/src/*.level)
[ ${#layouts[@]} -gt 0 ] || { echo "no layouts in assets/levels/src"; exit 1; }
"$levelgen" --quiet --out "$work" "${layouts[@]}"
status=0
for layout in "${layouts[@]}"; do
  name=$(basename "$layout" .level)
  if ! cmp -s "$work/$name.tmj" "$repo/assets/levels/$name.tmj"; then
    echo "assets/levels/$name.tmj differs from what assets/levels/src/$name.level makes; regenerate it"
    status=1
  fi
done
[ $status -eq 0 ] && echo "level maps match their layouts"
exit $status

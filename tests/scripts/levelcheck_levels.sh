#!/usr/bin/env bash
# Runs tools/levelcheck over every game level (assets/levels/<stage>-<level>.tmj).
# $1: the tidelark binary (unused), $2: the build directory that holds tools/levelcheck.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
checker="$build/tools/levelcheck/levelcheck"
if [[ ! -x "$checker" ]]; then
  echo "levelcheck_levels: $checker is missing; build the levelcheck target" >&2
  exit 1
fi
# Levels made before the density standard, checked without it until they are reworked: take a
# level off this list once `levelcheck` passes it. New levels never go on it.
not_yet_dense=" "
levels=()
older=()
for f in "$repo"/assets/levels/*.tmj; do
  [[ -e "$f" ]] || continue
  name="$(basename "$f" .tmj)"
  # Game levels only: "1-1", "6-3"; sandboxes such as PlayerTest are not played through.
  [[ "$name" =~ ^[1-9][0-9]*-[1-9][0-9]*$ ]] || continue
  if [[ "$not_yet_dense" == *" $name "* ]]; then older+=("$f"); else levels+=("$f"); fi
done
if (( ${#levels[@]} + ${#older[@]} == 0 )); then
  echo "levelcheck_levels: no game levels in $repo/assets/levels yet"
  exit 0
fi
status=0
if (( ${#levels[@]} )); then
  "$checker" --templates "$repo/assets/templates" "${levels[@]}" || status=$?
fi
if (( ${#older[@]} )); then
  "$checker" --templates "$repo/assets/templates" --no-density "${older[@]}" || status=$?
fi
exit "$status"

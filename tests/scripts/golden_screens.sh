#!/usr/bin/env bash
# Renders each scene listed in tests/golden/screens.txt offscreen at a fixed frame and compares it
# with the committed PNG. To refresh after a deliberate change of look:
#   UPDATE_GOLDEN=1 ctest --preset debug -R golden
set -euo pipefail
game=$1
build=$2
here=$(cd "$(dirname "$0")/.." && pwd)
diff=$build/tools/imagediff/imagediff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
# Each line: <golden file> <frames> <tidelark arguments...>
while read -r golden frames args; do
  [[ -z "$golden" || "$golden" == \#* ]] && continue
  # From the repository root, so the arguments can name levels and input files by their paths.
  # shellcheck disable=SC2086
  (cd "$here/.." && "$game" --headless --frames "$frames" --data-dir "$work/data-$golden" \
    --screenshot "$work/$golden" $args)
  if [[ ! -f "$here/golden/$golden" && -n "${CI:-}" ]]; then
    echo "golden/$golden is missing: run UPDATE_GOLDEN=1 ctest -R golden and commit it"
    status=1
  elif [[ -n "${UPDATE_GOLDEN:-}" || ! -f "$here/golden/$golden" ]]; then
    cp "$work/$golden" "$here/golden/$golden"
    echo "wrote golden/$golden"
  elif ! "$diff" "$here/golden/$golden" "$work/$golden"; then
    cp "$work/$golden" "$build/actual-$golden"
    echo "golden/$golden differs; the new frame is at $build/actual-$golden"
    status=1
  fi
done <"$here/golden/screens.txt"
exit $status

#!/usr/bin/env bash
# Renders each scene listed in tests/golden/screens.txt offscreen at a fixed frame and compares it
# with the committed PNG. To refresh after a deliberate change of look (only the screens that
# differ are written):
#   UPDATE_GOLDEN=1 ctest --preset debug -R golden
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
diff=$build/tools/imagediff/imagediff
status=0
# Each line: <golden file> <frames> <tidelark arguments...>
while read -r golden frames args; do
  [[ -z "$golden" || "$golden" == \#* ]] && continue
  # From the repository root, so the arguments can name levels and input files by their paths.
  # shellcheck disable=SC2086
  (cd "$repo" && "$game" --headless --frames "$frames" --data-dir "$work/data-$golden" \
    --screenshot "$work/$golden" $args)
  if [[ ! -f "$tests/golden/$golden" && -n "${CI:-}" ]]; then
    echo "golden/$golden is missing: run UPDATE_GOLDEN=1 ctest -R golden and commit it"
    status=1
  elif [[ ! -f "$tests/golden/$golden" ]]; then
    cp "$work/$golden" "$tests/golden/$golden"
    echo "wrote golden/$golden"
  elif "$diff" "$tests/golden/$golden" "$work/$golden" >/dev/null; then
    :  # the same screen: the committed file stays as it is, byte for byte
  elif [[ -n "${UPDATE_GOLDEN:-}" ]]; then
    cp "$work/$golden" "$tests/golden/$golden"
    echo "wrote golden/$golden"
  elif ! "$diff" "$tests/golden/$golden" "$work/$golden"; then
    cp "$work/$golden" "$build/actual-$golden"
    echo "golden/$golden differs; the new frame is at $build/actual-$golden"
    status=1
  fi
done <"$tests/golden/screens.txt"
exit $status

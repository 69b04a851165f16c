#!/usr/bin/env bash
# Runs tools/levelcheck over every game level (assets/levels/<stage>-<level>.tmj).
# $1: the tidelark binary (unused), $2: the build directory that holds tools/levelcheck.
set -u
build_dir="${2:?usage: levelcheck_levels.sh TIDELARK_BINARY BUILD_DIR}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
checker="$build_dir/tools/levelcheck/levelcheck"
if [[ ! -x "$checker" ]]; then
  echo "levelcheck_levels: $checker is missing; build the levelcheck target" >&2
  exit 1
fi
levels=()
for f in "$root"/assets/levels/*.tmj; do
  [[ -e "$f" ]] || continue
  name="$(basename "$f" .tmj)"
  # Game levels only: "1-1", "6-3"; sandboxes such as PlayerTest are not played through.
  [[ "$name" =~ ^[1-9][0-9]*-[1-9][0-9]*$ ]] && levels+=("$f")
done
if (( ${#levels[@]} == 0 )); then
  echo "levelcheck_levels: no game levels in $root/assets/levels yet"
  exit 0
fi
"$checker" --templates "$root/assets/templates" "${levels[@]}"

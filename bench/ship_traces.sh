#!/usr/bin/env bash
# The shipped build's code is compiled for size (-Os, see TIDELARK_SHIP in CMakeLists.txt), not
# as the release build the tests and benchmarks use: this plays every committed level replay
# headless with both binaries, from the save a player arriving there holds, and compares their
# traces with every field, byte for byte.
#   bench/ship_traces.sh [SHIP_BINARY] [REFERENCE_BINARY]
#   (build/ship/tidelark and build/release/tidelark by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ship=${1:-$root/build/ship/tidelark}
reference=${2:-$root/build/release/tidelark}
for b in "$ship" "$reference"; do
  [[ -x "$b" ]] || { echo "ship_traces: no game at $b: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
same=0
for replay in "$root"/tests/data/levels/*.txt; do
  level=$(basename "$replay" .txt)
  frames=$(awk '$2 == "end" {print $1 + 700}' "$replay")
  for side in ship reference; do
    rm -rf "$work/d-$side"
    python3 "$root/tools/levelgen/save_file.py" "$work/d-$side" "$level"
    binary=$ship
    [[ $side == reference ]] && binary=$reference
    "$binary" --headless --frames "$frames" --level "$root/assets/levels/$level.tmj" \
      --data-dir "$work/d-$side" --input "$replay" --trace "$work/$side.jsonl" \
      --trace-fields all 2>/dev/null || true
  done
  if cmp -s "$work/ship.jsonl" "$work/reference.jsonl"; then
    same=$((same + 1))
  else
    echo "$level: the traces differ from line $(cmp "$work/ship.jsonl" "$work/reference.jsonl" |
      awk '{print $NF}')"
    status=1
  fi
done
echo "$same replays with identical traces"
exit $status

#!/usr/bin/env bash
# Plays each stage level headless from its committed replay (tests/data/levels/<level>.txt: Right
# held, jumps at the obstacles) and reads the trace: the hero never dies, the exit sets the run
# state's levelCleared, and the tally scene "EndScene" follows.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
repo=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

status=0
for replay in "$here"/data/levels/*.txt; do level=$(basename "$replay" .txt)
  [ -f "$replay" ] || { echo "$level: no replay $replay"; status=1; continue; }
  frames=$(awk '$2 == "end" {print $1}' "$replay")
  frames=${frames:-15000}
  rm -rf "$work/d"
  if ! "$game" --headless --frames "$frames" --level "$repo/assets/levels/$level.tmj" \
    --data-dir "$work/d" --input "$replay" --trace "$work/$level.jsonl" 2>"$work/err"; then
    echo "$level: the game failed:"; cat "$work/err"; status=1; continue
  fi
  python3 - "$level" "$work/$level.jsonl" <<'PY' || status=1
import json, sys

level, path = sys.argv[1], sys.argv[2]
rows = [json.loads(line) for line in open(path)]
cleared = next((r["frame"] for r in rows if r["scene"] == level and r["run"].get("levelCleared")), None)
died = next((r for r in rows if r["scene"] == level and r["run"].get("isDead")), None)
if died is not None and (cleared is None or died["frame"] < cleared):
    pos = died.get("player", {}).get("position")
    sys.exit(f"{level}: the hero died at frame {died['frame']} near {pos}")
if cleared is None:
    last = [r for r in rows if r["scene"] == level and "player" in r]
    where = last[-1]["player"]["position"] if last else None
    sys.exit(f"{level}: the level was never cleared; the hero ended at {where}")
tally = next((r["frame"] for r in rows if r["frame"] > cleared and r["scene"] == "EndScene"), None)
if tally is None:
    sys.exit(f"{level}: cleared at frame {cleared}, but the scene \"EndScene\" never came")
print(f"{level}: cleared at frame {cleared}, tally from frame {tally}")
PY
done
exit $status

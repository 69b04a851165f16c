#!/usr/bin/env bash
# A level started straight from the command line (--scene S-L or --level .../S-L.tmj), with a
# fresh data folder: a death restarts that level, and once cleared the game goes where that level
# leads (the next level, or after a boss the next stage's first level), as if the player had
# arrived there in play.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

# run NAME EXPECT ARGS...: EXPECT is "restart" (the scene after the first intro following a death
# is the level itself) or a level name (the scene after the tally and its intro), or "Entry".
check() {
  python3 - "$@" <<'PY'
import sys

import trace
name, level, expect, path = sys.argv[1:5]
rows = trace.read(path)
def scene_after(start):
    return next((r["scene"] for r in rows
                 if r["frame"] > start and r["scene"] not in (level, "EndScene", "SceneLoader")
                 or (r["frame"] > start and r["scene"] == level and seen_intro(start, r["frame"]))),
                None)
def seen_intro(start, frame):
    return any(start < r["frame"] < frame and r["scene"] == "SceneLoader" for r in rows)
if expect == "restart":
    died = next((r["frame"] for r in rows if r["scene"] == level and r["run"].get("isDead")), None)
    if died is None:
        sys.exit(f"{name}: the hero never died")
    got = scene_after(died)
    if got != level:
        sys.exit(f"{name}: after the death the intro loaded {got}, not {level} again")
else:
    tally = next((r["frame"] for r in rows if r["scene"] == "EndScene"), None)
    if tally is None:
        sys.exit(f"{name}: the level was never cleared")
    got = scene_after(tally)
    if got != expect:
        sys.exit(f"{name}: after the tally came {got}, not {expect}")
print(f"{name}: {got}")
PY
}

status=0
run() {
  local name=$1 level=$2 expect=$3 frames=$4
  shift 4
  rm -rf "$work/d"
  if ! "$game" --headless --frames "$frames" --data-dir "$work/d" --trace "$work/t.jsonl" "$@" \
    2>"$work/err"; then
    echo "$name: the game failed:"; cat "$work/err"; status=1; return
  fi
  check "$name" "$level" "$expect" "$work/t.jsonl" || status=1
}

# Standing still, the hero runs out of vitality about 33 s in; the intro comes 4 s later.
run "--scene 2-1, a death" 2-1 restart 2700 --scene 2-1
run "--level 2-1.tmj, a death" 2-1 restart 2700 --level "$repo/assets/levels/2-1.tmj"
# Cleared by its replay: the next level, and after the boss of 3-4 the fourth stage.
next_after() { awk '$2 == "end" {print $1 + 700}' "$tests/data/levels/$1.txt"; }
run "--level 2-1.tmj, cleared" 2-1 2-2 "$(next_after 2-1)" --level "$repo/assets/levels/2-1.tmj" \
  --input "$tests/data/levels/2-1.txt"
if [ -f "$repo/assets/levels/4-1.tmj" ]; then after34=4-1; else after34=Entry; fi
run "--scene 3-4, the boss beaten" 3-4 "$after34" "$(next_after 3-4)" --scene 3-4 \
  --input "$tests/data/levels/3-4.txt"
exit $status

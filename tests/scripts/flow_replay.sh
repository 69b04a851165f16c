#!/usr/bin/env bash
# Plays tests/data/flow/new_game_to_1-2.txt (recorded in the window) headless from the launch: the main menu ("Entry"), a
# click on New Game, the intro, level 1-1 walked to its exit, the tally, the intro again and
# level 1-2. Reads the trace: the scenes come in that order, and the saved record (as the game
# reads it, traced each frame) holds the new game in 1-1 and level 1-2 after the exit, with the
# score the exit saved.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

replay="$tests/data/flow/new_game_to_1-2.txt"
frames=$(replay_frames "$replay")
run_game --headless --frames "$frames" --data-dir "$work/d" --input "$replay" \
  --trace "$work/trace.jsonl"
[ -f "$work/d/save.ovk" ] || { echo "no save file was written"; exit 1; }

python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace

rows = trace.read(sys.argv[1])
scenes = []
for r in rows:
    if not scenes or scenes[-1][0] != r["scene"]:
        scenes.append((r["scene"], r["frame"]))
names = [s for s, _ in scenes]
want = ["Entry", "SceneLoader", "1-1", "EndScene", "SceneLoader", "1-2"]
if names != want:
    sys.exit(f"scenes {names}, expected {want}")
start = dict((s, f) for s, f in reversed(scenes[:3]))
intro_to_level = scenes[2][1] - scenes[1][1]
if not 110 <= intro_to_level <= 130:
    sys.exit(f"the intro lasted {intro_to_level} frames, not about 2 s")

def save_at(frame):
    return next(r for r in rows if r["frame"] == frame)["save"]

first = save_at(scenes[2][1])
if not first or (first["stageNo"], first["levelNo"], first["lifeCount"]) != (1, 1, 2):
    sys.exit(f"a new game should save stage 1, level 1, 2 lives; the save holds {first}")
in_level = [r for r in rows if r["scene"] == "1-1"]
cleared = next((r for r in in_level if r["run"]["levelCleared"]), None)
if cleared is None:
    sys.exit("level 1-1 was never cleared")
if any(r["run"]["isDead"] for r in in_level):
    sys.exit("the hero died in 1-1")
after = save_at(scenes[3][1])
if (after["stageNo"], after["levelNo"], after["checkPoint"], after["potCollected"]) != (1, 2, 0, 0):
    sys.exit(f"after the exit the save should be at 1-2 from its start; it holds {after}")
vitality = cleared["run"]["vitalityCount"]
if after["score"] < vitality * 150:
    sys.exit(f"the saved score {after['score']} lacks the vitality bonus ({vitality} x 150)")
final = rows[-1]["save"]
if (final["stageNo"], final["levelNo"]) != (1, 2) or final["score"] < after["score"]:
    sys.exit(f"in 1-2 the save should hold 1-2 and the tallied score; it holds {final}")
print(f"scenes {names}; saved after the exit {after}; in 1-2 {final}")
PY

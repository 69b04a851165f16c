#!/usr/bin/env bash
# Replays a walk to the right through the items test level headless and reads the trace: a fruit
# eaten raises the score, a hammer is thrown, and the walk ends in the pit, which kills the player
# and costs exactly one life.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

run_game_quietly --headless --frames 800 --level "$repo/assets/levels/ItemsTest.tmj" --data-dir "$work/d" \
  --input "$tests/data/items/walk_right.txt" --trace "$work/trace.jsonl"

python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace

rows = trace.read(sys.argv[1])
def fail(message):
    trace.fail("items_level", message)

if len(rows) != 800:
    fail(f"expected 800 trace lines, got {len(rows)}")
run = [r["run"] for r in rows]
if run[0]["score"] != 0:
    fail(f"the score should start at 0, is {run[0]['score']}")
if run[0]["isDead"]:
    fail("the player is dead at the start")

# The apple (50) is the first thing that scores; the hammer has been picked up before it.
scored = trace.first(rows, lambda r: r["run"]["score"] > 0, "a fruit raising the score", "items_level")
if scored["run"]["score"] != 50:
    fail(f"the first fruit (an apple) should score 50, scored {scored['run']['score']} at frame {scored['frame']}")
final_score = run[-1]["score"]
if final_score != 350:
    fail(f"apple, orange and grapes should make 350, the score is {final_score}")

# F pressed at frames 70 and 90: two throws, each seen as the throw animation and a projectile.
shooting = [r["player"]["shooting"] for r in rows]
throws = sum(1 for a, b in zip([False] + shooting, shooting) if b and not a)
if throws != 2:
    fail(f"expected 2 throws, saw {throws}")
most = max(r["player"]["projectiles"] for r in rows)
if not 1 <= most <= 2:
    fail(f"projectiles alive peaked at {most}, not 1 or 2")
if rows[-1]["player"]["projectiles"] != 0:
    fail(f"{rows[-1]['player']['projectiles']} projectiles are still alive at the end")

# The pit at x 12.0 to 12.8: the player falls in, dies once, and falls on out of the level.
lives0 = run[0]["lifeCount"]
death = trace.first(rows, lambda r: r["run"]["isDead"], "the player's death", "items_level")
dx, dy = trace.player_position(death)
if not (11.9 < dx < 12.9 and dy < 0.6):
    fail(f"the death at frame {death['frame']} was at ({dx}, {dy}), not in the pit")
if death["run"]["lifeCount"] != lives0 - 1:
    fail(f"the pit should cost one life: {lives0} -> {death['run']['lifeCount']}")
if run[-1]["lifeCount"] != lives0 - 1:
    fail(f"lives went from {lives0} to {run[-1]['lifeCount']}, not down by one")
if not run[-1]["isDead"]:
    fail("the player came back to life")
y_end = trace.player_position(rows[-1])[1]
if not y_end < -1:
    fail(f"the dead player should fall on (y {y_end})")
print(f"items level replay passed (death at frame {death['frame']}, score {final_score}, {throws} throws)")
PY

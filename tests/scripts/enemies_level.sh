#!/usr/bin/env bash
# Runs the enemies test level headless for five seconds and reads the trace: the level loads
# without a logged error, every kind is there, enemies in view wake and the rest sleep, the
# octopuses bounce, and the coyote stays out of play. Then a replay picks up the hammer and
# knocks the snail out with it: 50 points, thrown up and away, removed 3 s later.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

run_game_quietly --headless --frames 300 --level "$repo/assets/levels/EnemiesTest.tmj" --data-dir "$work/d" \
  --trace "$work/trace.jsonl" --trace-fields default,enemies

python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace
frames = trace.read(sys.argv[1])
def fail(msg):
    print("enemies_level:", msg)
    sys.exit(1)
last = {e["name"]: e for e in frames[-1]["enemies"]}
kinds = {e["kind"] for e in last.values()}
want = {"Snail", "Skull", "Frog", "Snake", "Crow", "Bat", "Spider", "Octopus", "Pig", "Swordfish",
        "EnemyController", "Coyote"}
if want - kinds:
    fail(f"missing kinds: {sorted(want - kinds)}")
if not all(e["alive"] for e in last.values()):
    fail("an enemy died with nobody near it")
# The view's right edge is about 5.3: the snail (4.2) wakes, the pig (26) sleeps.
if not last["Snail"]["activated"] or last["Snail"]["position"][0] > 4.2 - 0.2 * 3 + 1e-3:
    fail(f"the snail in view should step left: {last['Snail']}")
if last["Pig"]["activated"] or abs(last["Pig"]["position"][0] - 26) > 1e-4:
    fail(f"the pig out of view should sleep: {last['Pig']}")
if last["Coyote"]["activated"]:
    fail("the coyote came in without the player passing its marker")
heights = [f_e["position"][1] for f in frames for f_e in f["enemies"] if f_e["name"] == "Octopus alone"]
if max(heights) - min(heights) < 0.2:
    fail(f"the octopus does not bounce ({min(heights)} .. {max(heights)})")
print(f"enemies level passed ({len(last)} enemies, {len(kinds)} kinds)")
PY

run_game --headless --frames 360 --level "$repo/assets/levels/EnemiesTest.tmj" --data-dir "$work/d2" \
  --input "$tests/data/enemies/hammer.txt" --trace "$work/hammer.jsonl" --trace-fields default,enemies
python3 - "$work/hammer.jsonl" <<'PY'
import sys

import trace
frames = trace.read(sys.argv[1])
def fail(msg):
    print("enemies_level (hammer):", msg)
    sys.exit(1)
def snail(f):
    return next((e for e in f["enemies"] if e["name"] == "Snail"), None)
hit = next((i for i, f in enumerate(frames) if snail(f) and not snail(f)["alive"]), None)
if hit is None:
    fail("the snail was never knocked out")
if frames[hit]["run"]["score"] != 50 or frames[-1]["run"]["score"] != 50:
    fail(f"one hit should score 50: {frames[hit]['run']['score']}, then {frames[-1]['run']['score']}")
if frames[hit]["run"]["isDead"]:
    fail("the player died")
x0, y0 = snail(frames[hit])["position"]
later = snail(frames[hit + 20])
if not later or later["position"][0] <= x0 or later["position"][1] <= y0:
    fail(f"thrown up and away from the player on its left: {x0, y0} -> {later}")
if hit + 181 >= len(frames) or snail(frames[hit + 181]) is not None:
    fail("still there 3 s after the hit")
print(f"hammer replay passed (snail out at frame {hit})")
PY

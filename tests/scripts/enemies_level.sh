#!/usr/bin/env bash
# Runs the enemies test level headless for five seconds and reads the trace: the level loads
# without a logged error, every kind is there, enemies in view wake and the rest sleep, the
# octopuses bounce, and the coyote stays out of play.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
repo=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$game" --headless --frames 300 --level "$repo/assets/levels/EnemiesTest.tmj" --data-dir "$work/d" \
  --trace "$work/trace.jsonl" 2>"$work/err" || { cat "$work/err"; exit 1; }
if [ -s "$work/err" ]; then echo "the level logged errors:"; cat "$work/err"; exit 1; fi

python3 - "$work/trace.jsonl" <<'PY'
import json, sys
frames = [json.loads(line) for line in open(sys.argv[1])]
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

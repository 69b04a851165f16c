#!/usr/bin/env bash
# Replays a walk to the right through the world test level headless and reads the trace: each
# egg kicked gives what the player's weapon calls for, the collectibles set their flags, the rock
# shows the pot, and the fairy comes to guard the player.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

run_game_quietly --headless --frames 1000 --level "$repo/assets/levels/WorldTest.tmj" --data-dir "$work/d" \
  --input "$tests/data/world/walk_right.txt" --trace "$work/trace.jsonl" --trace-fields default,world

python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace

rows = trace.read(sys.argv[1])

def first(what, test):
    hit = next((r for r in rows if test(r)), None)
    if hit is None:
        sys.exit(f"world_level: {what} never happened")
    return hit

def flag(name):
    return lambda r: r["run"]["flags"][name]

milk = first("the ring egg's milk (no weapon yet)", lambda r: r["run"]["vitalityCount"] == 16)
hammer = first("the weapon egg's hammer", lambda r: r["run"]["projectileNo"] == 1)
if hammer["frame"] < milk["frame"]:
    sys.exit("world_level: the hammer came before the milk")
first("the flower", flag("doublePoints"))
ring = first("the ring", lambda r: r["run"]["flags"]["ringCount"] == 1)
if ring["run"]["score"] != 500:
    sys.exit(f"world_level: the ring should score 500, the score is {ring['run']['score']}")
life = first("the extra life", lambda r: r["run"]["lifeCount"] == rows[0]["run"]["lifeCount"] + 1)
if life["run"]["flags"]["ringCount"] != 0:
    sys.exit("world_level: the extra life should start the ring count again")
first("the key", flag("enableBonusStage"))
tackle = first("the rock's tackle", lambda r: r.get("player", {}).get("tackled"))
pot = first("the pot", flag("potCollected"))
if pot["frame"] - tackle["frame"] > 30:
    sys.exit("world_level: the pot should come out of the rock the player ran into")
if pot["run"]["score"] != 1500 or pot["save"]["potCollected"] != 1:
    sys.exit(f"world_level: the pot should add 1000 and be saved: {pot['run']['score']}, {pot['save']}")
fairy = first("the fairy", flag("protectPlayer"))
guards = [c for c in rows[-1]["world"]["collectibles"] if c["kind"] == "fairy"]
if not guards or not guards[0]["attached"]:
    sys.exit("world_level: the fairy should be beside the player at the end")
if any(r["run"]["isDead"] for r in rows):
    sys.exit("world_level: the player died")
kicked = [e["name"] for e in rows[0]["world"]["eggs"] if "kicked" in e]
left = [e["name"] for e in rows[-1]["world"]["eggs"] if "kicked" in e]
if left:
    sys.exit(f"world_level: eggs left unbroken: {left}")
print(f"world level replay passed: eggs {kicked} broken, pot at frame {pot['frame']}, "
      f"fairy at frame {fairy['frame']}")
PY

#!/usr/bin/env bash
# Plays the whole game in one run from the launch: tests/data/wholegame/game.txt presses New Game
# on the main menu and plays every level's replay in turn through the real scene flow (intro,
# level, tally, boss, outro). Reads the trace: every level in play order is entered once and
# cleared without a death, the save in each level's first frame holds that level from its start
# with the lives and score the tally before left (in a stage's first level: that stage, level 1),
# as the stream's "# level" lines expect; after the final boss "Outro" comes and ends at "Entry"
# with stage 0 saved and the menu offering New Game but no Continue.
# While a level of the chain has no map yet, the chain ends where the intro falls back to the
# menu; that passes and says how far it got. The stream holds absolute frames: when a level
# changes, make it again with tools/levelgen/make_wholegame.py (docs/levels.md).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

stream="$tests/data/wholegame/game.txt"
[ -f "$stream" ] || { echo "no whole-game stream $stream: make it with tools/levelgen/make_wholegame.py"; exit 1; }
frames=$(replay_frames "$stream")
run_game --headless --frames "$frames" --data-dir "$work/d" --input "$stream" \
  --trace "$work/trace.jsonl" --trace-fields default,ui

python3 - "$stream" "$work/trace.jsonl" "$repo/assets/levels" <<'PY'
import os, re, sys

import trace

stream, trace_path, maps = sys.argv[1:4]
remake = "make the stream again: tools/levelgen/make_wholegame.py build/debug/tidelark"
order = [f"{s}-{n}" for s in range(1, 7) for n in range(1, 5)]
chain = []
for level in order:
    if not os.path.exists(os.path.join(maps, level + ".tmj")):
        break
    chain.append(level)
missing = order[len(chain)] if len(chain) < len(order) else None

expect, back, stop = {}, None, None
for line in open(stream):
    m = re.match(r"# level (\d+-\d+) at (\d+): (.*)", line)
    if m:
        expect[m[1]] = (int(m[2]), {k: int(v) for k, v in (p.split("=") for p in m[3].split())})
    m = re.match(r"# back to Entry at (\d+): (.*)", line)
    if m:
        back = int(m[1])
    m = re.match(r"# stops at (\d+-\d+) at (\d+): (.*)", line)
    if m:
        stop = (m[1], m[3])
if stop:
    # The stream was made as far as a level its replay cannot finish from the state the whole
    # game brings: everything before is checked, that level only entered.
    if list(expect) != chain[:len(expect)] or list(expect)[-1] != stop[0]:
        sys.exit(f"the stream plays {list(expect)} and stops, but the levels in the game are "
                 f"{chain}: {remake}")
    chain = chain[:len(expect) - 1]
    missing = stop[0]
elif list(expect) != chain:
    sys.exit(f"the stream plays {list(expect)}, but the levels in the game are {chain}: {remake}")

# One pass over the trace: the scenes in order, and the frames the checks need.
scenes = []          # [scene, first frame, last row]
rows_at = {}         # frame -> row, for each level's first frame
wanted = {at for at, _ in expect.values()}
died = {}            # level -> its first row with the hero dead
cleared = set()
best = {}            # level -> (x, row): the furthest right the hero got
last = None
for r in trace.frames(trace_path):
    s = r["scene"]
    if not scenes or scenes[-1][0] != s:
        scenes.append([s, r["frame"], r])
    scenes[-1][2] = r
    if r["frame"] in wanted:
        rows_at[r["frame"]] = r
    if s in expect:
        if r["run"]["isDead"] and s not in died and s not in cleared:
            died[s] = r
        if r["run"]["levelCleared"]:
            cleared.add(s)
        p = r.get("player")
        if p and (s not in best or p["position"][0] > best[s][0] + 1e-3):
            best[s] = (p["position"][0], r)
    last = r

def where(r):
    p = r.get("player")
    return f"x={p['position'][0]:.2f} y={p['position'][1]:.2f}" if p else "out of sight"

# The levels entered, in order (a trip to the bonus stage comes back to the same level).
entered = []
for s, first, _ in scenes:
    if re.fullmatch(r"\d+-\d+", s) and (not entered or entered[-1][0] != s):
        entered.append((s, first))
names = [s for s, _ in entered]
if "GameOver" in (s for s, _, _ in scenes):
    sys.exit(f"the game ended in \"GameOver\" after {names}")
for level in chain:
    at, save = expect[level]
    if level not in names:
        before = chain[chain.index(level) - 1] if chain.index(level) else None
        why = ""
        if before in died:
            why = f": the hero died in {before} at frame {died[before]['frame']} at {where(died[before])}"
        elif before and before not in cleared:
            x, r = best.get(before, (0, last))
            why = (f": {before} was never cleared, the hero got no further right after frame "
                   f"{r['frame']} at {where(r)}")
        sys.exit(f"{level} was never entered (the levels entered: {names}){why}")
    if level in died:
        r = died[level]
        sys.exit(f"{level}: the hero died at frame {r['frame']} (frame {r['frame'] - at} of the "
                 f"level) at {where(r)}")
    if level not in cleared:
        x, r = best[level]
        sys.exit(f"{level} was never cleared: the hero got no further right after frame "
                 f"{r['frame']} (frame {r['frame'] - at} of the level) at {where(r)}")
if names != chain + ([missing] if stop else []):
    sys.exit(f"the levels were entered in the order {names}, not {chain}")

# Each level starts where the stream was made for, from the state the level before left.
for i, level in enumerate(chain):
    at, save = expect[level]
    first = dict(entered)[level]
    if first + 1 != at:
        sys.exit(f"{level} started at frame {first + 1}, the stream expects {at}: a level before it "
                 f"has changed; {remake}")
    r = rows_at[at]
    got = r["save"] or {}
    stage, number = (int(n) for n in level.split("-"))
    if (got.get("stageNo"), got.get("levelNo"), got.get("checkPoint")) != (stage, number, 0):
        sys.exit(f"{level}: in its first frame the save holds {got}, not that level from its start")
    if got != save:
        sys.exit(f"{level}: in its first frame the save holds {got}, the stream expects {save}")
    if (r["run"]["lifeCount"], r["run"]["score"]) != (got["lifeCount"], got["score"]):
        sys.exit(f"{level}: the level starts with lives {r['run']['lifeCount']} and score "
                 f"{r['run']['score']}, not the saved {got['lifeCount']} and {got['score']}")
    if i:
        # Carried over: the intro before the level showed what the tally saved, and nothing got
        # lost since the last level: lives only come, the score only grows.
        prev = expect[chain[i - 1]][1]
        tally = next(sc for sc in reversed(scenes) if sc[1] < first and sc[0] == "EndScene")
        if tally[2]["save"] != got:
            sys.exit(f"{level}: the tally saved {tally[2]['save']}, the level starts with {got}")
        if got["lifeCount"] < prev["lifeCount"] or got["score"] < prev["score"]:
            sys.exit(f"{level}: lives {prev['lifeCount']} -> {got['lifeCount']}, score "
                     f"{prev['score']} -> {got['score']} since {chain[i - 1]}")
    if number == 1:
        print(f"stage {stage} starts at frame {at}: lives {got['lifeCount']}, score {got['score']}")

# The end of the chain: the outro after the final boss, or the menu where a level is missing.
after = [s for s, first, _ in scenes if chain and first > dict(entered)[chain[-1]]]
if missing is None:
    if after[:1] != ["Outro"] or "Entry" not in after:
        sys.exit(f"after 6-4 came {after}, not \"Outro\" and then \"Entry\"")
    if after[after.index("Outro") + 1] != "Entry":
        sys.exit(f"the outro led to {after[after.index('Outro') + 1]}, not \"Entry\"")
    save = last["save"] or {}
    if save.get("stageNo") != 0:
        sys.exit(f"after the outro the save holds {save}, not stage 0")
    buttons = {b["path"]: b for b in last["ui"]["buttons"]}
    if "Canvas/Buttons/NewGame" not in buttons or "Canvas/Buttons/Continue" in buttons:
        sys.exit(f"after the outro the menu offers {sorted(buttons)}: New Game but no Continue wanted")
    print(f"the whole game: {len(chain)} levels, the outro, and back to \"Entry\" at frame "
          f"{next(f for s, f, _ in scenes if s == 'Entry' and f > dict(entered)['6-4'])} with stage 0 saved")
elif stop:
    at, save = expect[missing]
    first = next((f for s, f in entered if s == missing), None)
    if first is None or first + 1 != at:
        sys.exit(f"{missing} should start at frame {at}; the levels entered: {entered}: {remake}")
    if rows_at[at]["save"] != save:
        sys.exit(f"{missing}: in its first frame the save holds {rows_at[at]['save']}, the stream "
                 f"expects {save}")
    print(f"the chain got as far as {missing}, entered at frame {at} with the save it expects; "
          f"the stream stops there: {stop[1]}")
    # Shown as a skipped test, not a pass: the fault is in that level or its replay for the
    # state the whole game brings (make_wholegame.py --fix, or a replay written by hand).
    sys.exit(77)
else:
    if "Entry" not in after or "Outro" in after:
        sys.exit(f"after {chain[-1]} came {after}, not the menu ({missing} does not exist yet)")
    entry = next(f for s, f, _ in scenes if s == "Entry" and f > dict(entered)[chain[-1]])
    if back is not None and entry != back:
        sys.exit(f"the menu came at frame {entry}, the stream expects {back}: {remake}")
    print(f"the chain got as far as {chain[-1]} ({len(chain)} of {len(order)} levels): {missing} "
          f"does not exist yet, so the intro went back to the menu at frame {entry}")
PY

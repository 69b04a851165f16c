#!/usr/bin/env bash
# Plays the whole game in one run from the launch: tests/data/wholegame/game.txt presses New Game
# on the main menu and plays every level's replay in turn through the real scene flow (intro,
# level, tally, boss, outro). Reads the trace: every level in play order is entered once and
# cleared without a death, the save in each level's first frame holds that level from its start
# with the lives and score the tally before left (in a stage's first level: that stage, level 1),
# as the stream's "# level" lines expect; after the final boss "Outro" comes and ends at "Entry"
# with stage 0 saved and the menu offering New Game but no Continue. A stream that stops short of
# the outro fails, naming the level and why. The stream holds absolute frames: when a level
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
absent = [level for level in order if not os.path.exists(os.path.join(maps, level + ".tmj"))]
if absent:
    sys.exit(f"levels without a map in {maps}: {absent}")
chain = list(order)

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
    # The stream was made as far as a level whose replay does not finish it from the state the
    # whole game brings: the game cannot be played through.
    sys.exit(f"the stream stops in {stop[0]}: {stop[1]}; make a replay for that state "
             f"(tools/levelgen/make_wholegame.py --fix, docs/levels.md)")
if list(expect) != chain:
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
if names != chain:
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
        # The tally writes the lives in its last frame, whose line already names the intro: the
        # intro's lines show what the tally saved.
        k = next(j for j in range(len(scenes) - 1, -1, -1) if scenes[j][1] < first)
        if scenes[k][0] != "SceneLoader" or "EndScene" not in (sc[0] for sc in scenes[k - 2:k]):
            sys.exit(f"{level}: came after {[sc[0] for sc in scenes[max(0, k - 2):k + 1]]}, not "
                     f"a tally and the intro")
        if scenes[k][2]["save"] != got:
            sys.exit(f"{level}: the tally saved {scenes[k][2]['save']}, the level starts with {got}")
        if got["lifeCount"] < prev["lifeCount"] or got["score"] < prev["score"]:
            sys.exit(f"{level}: lives {prev['lifeCount']} -> {got['lifeCount']}, score "
                     f"{prev['score']} -> {got['score']} since {chain[i - 1]}")
    if number == 1:
        print(f"stage {stage} starts at frame {at}: lives {got['lifeCount']}, score {got['score']}")

# The end of the game: the outro after the final boss, then the main menu.
after = [s for s, first, _ in scenes if first > dict(entered)[chain[-1]]]
if after[:1] != ["Outro"] or "Entry" not in after:
    sys.exit(f"after 6-4 came {after}, not \"Outro\" and then \"Entry\"")
if after[after.index("Outro") + 1] != "Entry":
    sys.exit(f"the outro led to {after[after.index('Outro') + 1]}, not \"Entry\"")
entry = next(f for s, f, _ in scenes if s == "Entry" and f > dict(entered)["6-4"])
if back is not None and entry != back:
    sys.exit(f"the menu came at frame {entry}, the stream expects {back}: {remake}")
save = last["save"] or {}
if save.get("stageNo") != 0:
    sys.exit(f"after the outro the save holds {save}, not stage 0")
buttons = {b["path"]: b for b in last["ui"]["buttons"]}
if "Canvas/Buttons/NewGame" not in buttons or "Canvas/Buttons/Continue" in buttons:
    sys.exit(f"after the outro the menu offers {sorted(buttons)}: New Game but no Continue wanted")
print(f"the whole game: {len(chain)} levels, the outro, and back to \"Entry\" at frame {entry} "
      f"with stage 0 saved")
PY

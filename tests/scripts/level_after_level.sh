#!/usr/bin/env bash
# A level plays the same whatever was played before it in the same run. For each pair below,
# plays the first level's replay on into the next level (through the tally and the intro, as a
# player would) and then the next level's own replay, and compares every frame of that level
# with the same replay played from a fresh start holding the save the tally left: the hero, the
# run state and the score must match frame for frame.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

# Boss levels after their stage's third level: the ones where a scene's leftovers in the physics
# once changed how the hero landed and what it carried.
pairs="2-3:2-4 3-3:3-4"
status=0
for pair in $pairs; do
  first=${pair%%:*} next=${pair##*:}
  a="$tests/data/levels/$first.txt" b="$tests/data/levels/$next.txt"
  fa=$(replay_frames "$a") fb=$(replay_frames "$b")
  rm -rf "$work/d1" "$work/d1b" "$work/d2"
  python3 "$repo/tools/levelgen/save_file.py" "$work/d1" "$first"
  python3 "$repo/tools/levelgen/save_file.py" "$work/d1b" "$first"
  run_game --headless --frames $((fa + 700)) --level "$repo/assets/levels/$first.tmj" \
    --data-dir "$work/d1" --input "$a" --trace "$work/first.jsonl"
  # Where the next level's scene starts, and the two-level stream: the first replay up to there
  # (keys it still holds let go), then the next one from the frame after.
  python3 - "$next" "$work/first.jsonl" "$a" "$b" "$work/both.txt" "$work/start" <<'PY'
import re, sys

import trace

nxt, path, a, b, both, start_file = sys.argv[1:7]
rows = trace.read(path)
start = next((r["frame"] for r in rows if r["scene"] == nxt), None)
if start is None:
    sys.exit(f"the replay of the level before {nxt} never reaches it")
held, out = set(), []
for line in open(a):
    m = re.match(r"(\d+) (down|up) (\S+)", line)
    if m and int(m[1]) < start:
        out.append(line.strip())
        (held.add if m[2] == "down" else held.discard)(m[3])
out += [f"{start} up {key}" for key in sorted(held)]
for line in open(b):
    m = re.match(r"(\d+) (.*)", line.strip())
    if m:
        out.append(f"{int(m[1]) + start + 1} {m[2]}")
open(both, "w").write("\n".join(out) + "\n")
open(start_file, "w").write(str(start))
PY
  start=$(cat "$work/start")
  run_game --headless --frames $((start + 1 + fb)) --level "$repo/assets/levels/$first.tmj" \
    --data-dir "$work/d1b" --input "$work/both.txt" --trace "$work/both.jsonl"
  values=$(python3 - "$work/both.jsonl" $((start + 1)) <<'PY'
import sys

import trace

rows = trace.read(sys.argv[1])
row = next(r for r in rows if r["frame"] == int(sys.argv[2]))
names = ["stageNo", "levelNo", "lifeCount", "score", "checkPoint", "potCollected", "projectileNo",
         "ringCount"]
print(" ".join(str(int(row["save"][n])) for n in names))
PY
)
  # shellcheck disable=SC2086  # the eight values are separate arguments
  python3 "$repo/tools/levelgen/save_file.py" "$work/d2" "$next" $values
  run_game --headless --frames "$fb" --level "$repo/assets/levels/$next.tmj" \
    --data-dir "$work/d2" --input "$b" --trace "$work/alone.jsonl"
  python3 - "$pair" "$work/both.jsonl" "$work/alone.jsonl" $((start + 1)) <<'PY' || status=1
import sys

import trace

pair, both, alone, start = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
after = {r["frame"] - start: r for r in trace.read(both) if r["frame"] >= start}
fresh = trace.read(alone)
def seen(r):
    return {k: v for k, v in r.items() if k not in ("frame", "time")}
compared = 0
for r in fresh:
    o = after.get(r["frame"])
    if o is None:
        break
    if seen(o) != seen(r):
        diff = sorted(k for k in set(seen(o)) | set(seen(r)) if o.get(k) != r.get(k))
        sys.exit(f"{pair}: frame {r['frame']} of the level differs after the level before it "
                 f"from a fresh start, in {diff}:\n  after: { {k: o.get(k) for k in diff} }"
                 f"\n  fresh: { {k: r.get(k) for k in diff} }")
    compared += 1
if compared < len(fresh) - 2:
    sys.exit(f"{pair}: only {compared} of {len(fresh)} frames could be compared")
print(f"{pair}: {compared} frames the same")
PY
done
exit $status

#!/usr/bin/env bash
# The ghost in play: 1-1's replay clears the level once, which keeps its time and its ghost; the
# same replay again, with the ghost shown and with it switched off in the settings, gives the same
# run-state trace byte for byte, and the "ghost" group shows the ghost going with the run (in the
# level and on the bonus stage, frame by frame from the start, behind the hero).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
replay="$tests/data/levels/1-1.txt"
frames=$(($(replay_frames "$replay") + 700))

play() {  # play DATA TRACE FIELDS
  python3 "$repo/tools/levelgen/save_file.py" "$1" 1-1
  run_game --headless --frames "$frames" --level "$repo/assets/levels/1-1.tmj" --data-dir "$1" \
    --input "$replay" --trace "$2" --trace-fields "$3"
}
# ghost_pref DATA VALUE: the settings switch, as the settings screen stores it.
ghost_pref() {
  python3 - "$1/prefs.json" "$2" <<'PY'
import json, sys
path, value = sys.argv[1], int(sys.argv[2])
prefs = json.load(open(path))
prefs.setdefault("int", {})["ghost"] = value
json.dump(prefs, open(path, "w"))
PY
}

play "$work/d" "$work/first.jsonl" default
ghost="$work/d/ghosts/1-1.ghost"
[ -f "$ghost" ] || { echo "no ghost after the first clear of 1-1:"; ls -R "$work/d"; exit 1; }
read -r _ best _ < <(sed -n 2p "$work/d/records.txt")
size=$(stat -c %s "$ghost")
for mode in on off; do
  cp -r "$work/d" "$work/$mode"
done
ghost_pref "$work/off" 0
play "$work/on" "$work/on.jsonl" default
play "$work/off" "$work/off.jsonl" default
if ! cmp -s "$work/on.jsonl" "$work/off.jsonl"; then
  echo "the run-state trace differs with the ghost drawn:"
  diff "$work/on.jsonl" "$work/off.jsonl" | head -5
  exit 1
fi
cmp -s "$work/first.jsonl" "$work/on.jsonl" ||
  { echo "the run with a ghost to race differs from the first run's trace"; exit 1; }
cmp -s "$ghost" "$work/on/ghosts/1-1.ghost" ||
  { echo "a clear as fast as the best rewrote the ghost"; exit 1; }

cp -r "$work/d" "$work/seen"
play "$work/seen" "$work/seen.jsonl" default,ghost,records
python3 - "$work/seen.jsonl" "$best" <<'PY'
import sys

import trace
rows = trace.read(sys.argv[1])
best = int(sys.argv[2])
timed = [r for r in rows if r["records"]["attempt"] and r["records"]["attempt"]["level"] == "1-1"]
assert timed, "no timed attempt at 1-1"
assert all(r["ghost"]["track"] == best for r in timed), "the ghost shown is not the best's"
shown = [r for r in timed if r["ghost"]["shown"]]
# Frame by frame from the start: the ghost's frame is the attempt's.
for r in shown:
    g, frames = r["ghost"], r["records"]["attempt"]["frames"]
    assert g["frame"] == frames - 1, (r["frame"], g, frames)
scenes = {r["scene"] for r in shown}
assert scenes == {"1-1", "BonusStage"}, "the ghost was drawn in %s" % scenes
assert len(shown) == len(timed), "%d of %d timed frames showed no ghost" % (len(timed) - len(shown), len(timed))
# The same replay, so the ghost goes where the hero goes (a frame behind, an art pixel apart).
for r in shown[::50]:
    gx, gy = r["ghost"]["position"]
    hx, hy = r["player"]["position"]
    assert abs(gx - hx) < 0.1 and abs(gy - hy) < 0.2, (r["frame"], r["ghost"], r["player"]["position"])
xs = [r["ghost"]["position"][0] for r in shown if r["scene"] == "1-1"]
assert xs[-1] - xs[0] > 100, "the ghost did not cross the level: %s to %s" % (xs[0], xs[-1])
states = {r["ghost"]["state"] for r in shown}
assert {"Walk", "Jump"} <= states, states
PY
# Switched off, it is not drawn.
cp -r "$work/off" "$work/unseen"
play "$work/unseen" "$work/unseen.jsonl" ghost
python3 - "$work/unseen.jsonl" <<'PY'
import sys

import trace
rows = trace.read(sys.argv[1])
assert not any(r["ghost"]["shown"] for r in rows), "the ghost was drawn with the switch off"
assert not any(r["ghost"]["enabled"] for r in rows)
PY
echo "ghost of 1-1: $best frames in $size bytes; the run-state trace is the same with it on and off"

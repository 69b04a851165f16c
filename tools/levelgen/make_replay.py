#!/usr/bin/env python3
"""Finds a replay that walks a level from its start to the exit, by playing it headless.

    tools/levelgen/make_replay.py build/debug/tidelark assets/levels/1-1.tmj tests/data/levels/1-1.txt

Holds Right from the start; wherever the hero dies or stops, it adds a full jump a little before
that spot (earlier on each retry there) and plays again, until the trace shows the level cleared
and the tally scene. The replay it writes is plain input lines (docs/input-format.md)."""
import json
import os
import subprocess
import sys
import tempfile

HOLD = 18        # frames Space is held: a full jump
# Per retry at one spot: how many frames before it to jump, and whether to sprint.
TRIES = [(8, False), (16, False), (4, False), (26, False), (8, True), (16, True), (4, True),
         (26, True), (36, True)]


def write_replay(path, jumps, end):
    lines = ["# Walks the level to its exit: Right held, full jumps at the obstacles (F held for",
             "# a sprint around the jumps over the wider gaps).",
             "# Made by tools/levelgen/make_replay.py; regenerate it when the layout changes.",
             "0 down Right"]
    last = -HOLD - 40
    events = []
    for f, sprint in sorted(jumps):
        if f <= last + HOLD + 40:
            continue  # still in the air (or sprinting) from the jump before
        if sprint:
            events += [(f - 20, "down F"), (f + HOLD + 20, "up F")]
        events += [(f, "down Space"), (f + HOLD, "up Space")]
        last = f
    lines += [f"{f} {what}" for f, what in sorted(events, key=lambda e: e[0])]
    lines.append(f"{end} end")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def play(game, level, replay, frames, data):
    trace = os.path.join(data, "trace.jsonl")
    for name in os.listdir(data):
        os.remove(os.path.join(data, name))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([game, "--headless", "--frames", str(frames), "--level", level, "--input",
                    replay, "--trace", trace, "--data-dir", data], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(trace) as f:
        return [json.loads(line) for line in f if line.strip()]


def failure(rows):
    """(cleared, frame to jump before) from a trace."""
    cleared = False
    last_x, still_since, grounded_at, last_v = None, 0, 0, None
    for r in rows:
        if r["run"].get("levelCleared"):
            cleared = True
        if cleared and r["scene"] == "EndScene":
            return True, None
        p = r.get("player")
        if not p or r["scene"] != rows[0]["scene"]:
            continue
        if r["run"].get("isDead"):
            return False, grounded_at
        v = r["run"].get("vitalityCount", 0)
        if last_v is not None and v <= last_v - 2:
            return False, r["frame"]  # ran into a rock: jump it
        last_v = v
        if p["collisions"]["below"]:
            grounded_at = r["frame"]
        x = p["position"][0]
        if last_x is None or x > last_x + 0.02:
            last_x, still_since = x, r["frame"]
        elif r["frame"] - still_since > 90 and not cleared:
            return False, still_since
    return cleared, rows[-1]["frame"] if rows else 0


def main():
    game, level, out = sys.argv[1:4]
    frames = int(sys.argv[4]) if len(sys.argv) > 4 else 16000
    jumps, tries = set(), {}
    if os.path.exists(out):  # go on from an earlier search
        held = set()
        for line in open(out):
            w = line.split("#")[0].split()
            if len(w) == 3 and w[1:] == ["down", "F"]:
                held.add(int(w[0]) + 20)
            if len(w) == 3 and w[1:] == ["down", "Space"]:
                jumps.add((int(w[0]), int(w[0]) in held))
    with tempfile.TemporaryDirectory() as data:
        for _ in range(200):
            write_replay(out, jumps, frames)
            rows = play(game, level, out, frames, data)
            done, at = failure(rows)
            if done:
                print(f"{out}: cleared with {len(jumps)} jumps")
                return 0
            n = tries.get(at, 0)
            tries[at] = n + 1
            if n >= len(TRIES):
                print(f"{out}: cannot get past frame {at}", file=sys.stderr)
                return 1
            # Earlier on each retry at the same spot; drop a jump that lands in the trouble.
            jumps = {j for j in jumps if not (at - 60 <= j[0] <= at)}
            back, sprint = TRIES[n]
            jumps.add((max(21, at - back), sprint))
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Finds a replay that walks a level from its start to the exit, by playing it headless.

    tools/levelgen/make_replay.py build/debug/tidelark assets/levels/1-1.tmj tests/data/levels/1-1.txt

By default it holds Right from the start; wherever the hero dies or stops, it adds a full jump a
little before that spot (earlier on each retry there, then with a sprint) and plays again, until
the trace shows the level cleared and the tally scene. The replay it writes is plain input lines
(docs/input-format.md). Each play starts from a new game's save naming the level (for a map
named STAGE-LEVEL), as tests/scripts/levels_playthrough.sh plays it.

Options, so that a replay plays as a player would:

  --prefix FILE      start from hand-written input lines (docs/input-format.md): they are kept
                     as they are, and the search goes on from the frame after the last of them
                     (or from the frame of its "N end" line), with Right held from there. Jumps
                     are only ever added after the prefix.
  --wait X:N         on reaching x >= X (standing on something), let go of Right for N frames,
                     then go on: to stand on a timed bonus entrance (it opens after 2 s, 120
                     frames; the bonus stage follows), or to let a moving platform come.
  --back X:TO        on reaching x >= X, walk left until x <= TO, then right again: to fetch a
                     key or a pot behind. The way back is walked, not jumped.
  --hold X:KEY:N     on reaching x >= X, let go of Right and hold KEY for N frames (Up, Down, ...).
  --save F=N,...     start from a save holding these fields instead of a new game's (stageNo,
                     levelNo, lifeCount, score, checkPoint, potCollected, projectileNo,
                     ringCount; the others as a new game's): to play a level with the lives,
                     score and weapon the whole game brings (tools/levelgen/make_wholegame.py).
  --throw            tap F (throw) when a weapon is held and a live enemy that has woken is
                     ahead of the hero, within 3 units and about its height; and where the hero
                     died beside an enemy while holding a weapon, first retry with a throw there
                     (20, then 45 frames before) before trying jumps.

--wait, --back and --hold may be given many times; they happen in the order given, each when the
hero reaches its x going right after the one before has ended; jumps are searched only after the
last action placed. Where the hero starves (waits cost vitality) it stops and says so.

A search goes on from an existing OUT file's jumps and throws (after the prefix), so remaking a
replay after a small edit, with the same options, is quick; with new actions the jumps after
them are searched again. Delete the file to search from scratch. Everything is deterministic:
the same map, options and starting file give the same replay."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import save_file  # beside this script

HOLD = 18        # frames Space is held: a full jump
# Per retry at one spot: how many frames before it to jump, and whether to sprint.
TRIES = [(8, False), (16, False), (4, False), (26, False), (8, True), (16, True), (4, True),
         (26, True), (36, True)]
THROW_TRIES = [20, 45]  # frames before a death beside an enemy to throw, with --throw
THROW_GAP = 40           # frames between two throws
THROW_REACH = 3.0        # how far ahead an enemy draws a throw
UNHITTABLE = ("FireNameCheck", "SnakeProjectile")  # a weapon goes through flames and spit


def parse_prefix(path):
    """The prefix's lines, the frame the search starts at, and the keys it leaves held."""
    lines, held, start = [], set(), 0
    if not os.path.isfile(path):
        sys.exit(f"{path}: cannot read the prefix")
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            words = line.split("#")[0].split()
            if not words:
                lines.append(line)
                continue
            if not words[0].isdigit() or len(words) < 2:
                sys.exit(f"{path}:{number}: a line is a frame number and what happens")
            frame = int(words[0])
            if frame < start - 1:
                sys.exit(f"{path}:{number}: lines must be in frame order")
            if words[1:] == ["end"]:
                start = max(start, frame)
                continue
            if len(words) == 3 and words[1] in ("down", "up"):
                (held.add if words[1] == "down" else held.discard)(words[2].lower())
            lines.append(line)
            start = max(start, frame + 1)
    return lines, start, held


def write_replay(path, prefix, start, held, actions, jumps, throws, end):
    lines = ["# Walks the level to its exit: Right held, full jumps at the obstacles (F held for",
             "# a sprint around the jumps over the wider gaps).",
             "# Made by tools/levelgen/make_replay.py; regenerate it when the layout changes."]
    lines += prefix
    events = []  # (frame, order, text): lines of one frame keep their order
    if "right" not in held:
        events.append((start, 0, "down Right"))
    for a in actions:
        events += a["events"]
    last = -HOLD - 40
    for f, sprint in sorted(jumps):
        if f <= last + HOLD + 40:
            continue  # still in the air (or sprinting) from the jump before
        if sprint:
            events += [(f - 20, 1, "down F"), (f + HOLD + 20, 1, "up F")]
        events += [(f, 1, "down Space"), (f + HOLD, 1, "up Space")]
        last = f
    sprinting = [(f - 20, f + HOLD + 20) for f, s in jumps if s]
    thrown = -10
    for t in sorted(throws):
        if t > thrown + 3 and not any(a - 2 <= t <= b + 2 for a, b in sprinting):
            events += [(t, 2, "down F  # throw"), (t + 2, 2, "up F")]
            thrown = t
    lines += [f"{f} {what}" for f, _, what in sorted(events, key=lambda e: (e[0], e[1]))]
    lines.append(f"{end} end")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def seed_save(data, level, values=None):
    """A new game's save that names the level, as the playthrough check starts each level; or
    one holding `values` (the eight fields of save_file.NAMES)."""
    save_file.write_save(data, level, values)


def play(game, level, replay, frames, data, fields, save=None):
    trace = os.path.join(data, "trace.jsonl")
    for name in os.listdir(data):
        os.remove(os.path.join(data, name))
    seed_save(data, os.path.splitext(os.path.basename(level))[0], save)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([game, "--headless", "--frames", str(frames), "--level", level, "--input",
                    replay, "--trace", trace, "--trace-fields", fields, "--data-dir", data],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(trace) as f:
        return [json.loads(line) for line in f if line.strip()]


def failure(rows, level_scene, start, quiet):
    """(cleared, frame of the trouble) from a trace; a frame below 0 is where the hero starved.

    `quiet` holds the frames in which the replay stands or walks left on purpose: no stall is
    seen there."""
    cleared = False
    last_x, still_since, grounded_at, last_v = None, start, start, None
    for r in rows:
        if r["run"].get("levelCleared"):
            cleared = True
        if cleared and r["scene"] == "EndScene":
            return True, None
        p = r.get("player")
        if not p or r["scene"] != level_scene or r["frame"] < start:
            last_x, still_since, last_v = None, r["frame"], None  # the bonus stage, or the prefix
            continue
        if r["run"].get("isDead"):
            if r["run"].get("vitalityCount", 1) <= 0 and last_v is not None and last_v <= 1:
                return False, -r["frame"]  # starved: no jump mends that
            return False, grounded_at
        v = r["run"].get("vitalityCount", 0)
        if last_v is not None and v <= last_v - 2:
            return False, r["frame"]  # ran into a rock: jump it
        last_v = v
        if p["collisions"]["below"]:
            grounded_at = r["frame"]
        x = p["position"][0]
        if any(a <= r["frame"] < b for a, b in quiet):
            last_x, still_since = x, r["frame"]
        elif last_x is None or x > last_x + 0.02:
            last_x, still_since = x, r["frame"]
        elif r["frame"] - still_since > 90 and not cleared:
            return False, still_since
    return cleared, rows[-1]["frame"] if rows else 0


def died_beside_enemy(rows, at_frame):
    """Whether the hero, holding a weapon, had a live enemy within a unit just before dying."""
    by_frame = {r["frame"]: r for r in rows}
    death = next((r for r in rows if r["frame"] >= at_frame and r["run"].get("isDead")), None)
    if death is None:
        return False
    before = by_frame.get(death["frame"] - 1, death)
    p = before.get("player")
    if not p or before["run"].get("projectileNo", 0) <= 0:
        return False
    x, y = p["position"]
    return any(e.get("alive") and e["kind"] not in UNHITTABLE and
               abs(e["position"][0] - x) < 1.0 and abs(e["position"][1] - y) < 1.0
               for e in before.get("enemies") or [])


def throw_chance(rows, level_scene, after, until, throws, tried):
    """The first frame in (after, until) where a throw would meet an enemy ahead."""
    for r in rows:
        f = r["frame"]
        if f <= after or r["scene"] != level_scene:
            continue
        if until is not None and f >= until:
            return None
        p = r.get("player")
        if not p or r["run"].get("projectileNo", 0) <= 0 or r["run"].get("isDead"):
            continue
        if f in tried or any(abs(f - t) < THROW_GAP for t in throws):
            continue
        x, y = p["position"]
        facing = p.get("facing", 1)
        for e in r.get("enemies") or []:
            if not e.get("alive") or not e.get("activated") or e["kind"] in UNHITTABLE:
                continue
            dx = (e["position"][0] - x) * facing
            if 0.2 < dx < THROW_REACH and abs(e["position"][1] - y) < 0.8:
                return f
    return None


def reached(rows, level_scene, after, x, back=False):
    """The first frame after `after` with the hero standing at x or beyond (left of x if back)."""
    for r in rows:
        p = r.get("player")
        if r["frame"] <= after or not p or r["scene"] != level_scene:
            continue
        if r["run"].get("isDead"):
            return None  # what follows is a new life from a checkpoint
        px = p["position"][0]
        if (px <= x) if back else (px >= x and p["collisions"]["below"]):
            return r["frame"]
    return None


def parse_action(kind, text):
    parts = text.split(":")
    try:
        if kind == "wait" and len(parts) == 2:
            return {"kind": kind, "x": float(parts[0]), "frames": int(parts[1])}
        if kind == "back" and len(parts) == 2:
            a = {"kind": kind, "x": float(parts[0]), "to": float(parts[1])}
            if a["to"] >= a["x"]:
                sys.exit(f"--back {text}: TO must lie left of X")
            return a
        if kind == "hold" and len(parts) == 3:
            return {"kind": kind, "x": float(parts[0]), "key": parts[1], "frames": int(parts[2])}
    except ValueError:
        pass
    forms = {"wait": "X:FRAMES", "back": "X:TO", "hold": "X:KEY:FRAMES"}
    sys.exit(f"--{kind} {text}: expected {forms[kind]}")


SAVE_FIELDS = ["stageNo", "levelNo", "lifeCount", "score", "checkPoint", "potCollected",
               "projectileNo", "ringCount"]


def parse_save(text, level_name):
    """The eight save values from "field=N,..."; the fields not named as a new game's."""
    m = re.fullmatch(r"(\d+)-(\d+)", level_name)
    values = dict(zip(SAVE_FIELDS, [int(m[1]), int(m[2]), 2, 0, 0, 0, 0, 0] if m else [0] * 8))
    for item in text.split(","):
        name, _, number = item.partition("=")
        if name not in values or not re.fullmatch(r"-?\d+", number):
            sys.exit(f"--save {text}: expected FIELD=N,... with fields {', '.join(SAVE_FIELDS)}")
        values[name] = int(number)
    return [values[n] for n in SAVE_FIELDS]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("game")
    ap.add_argument("level")
    ap.add_argument("out")
    ap.add_argument("frames", nargs="?", type=int, default=16000)
    ap.add_argument("--prefix")

    class InOrder(argparse.Action):
        """The actions in the order given on the command line, whatever their kind."""
        def __call__(self, parser, namespace, value, option=None):
            namespace.order.append(parse_action(self.dest, value))

    ap.set_defaults(order=[])
    for kind in ("wait", "back", "hold"):
        ap.add_argument("--" + kind, action=InOrder)
    ap.add_argument("--throw", action="store_true")
    ap.add_argument("--save")
    args = ap.parse_args()
    save = parse_save(args.save, level_name=os.path.splitext(os.path.basename(args.level))[0]) \
        if args.save else None
    order = args.order

    prefix, start, held = parse_prefix(args.prefix) if args.prefix else ([], 0, set())
    level_scene = os.path.splitext(os.path.basename(args.level))[0]
    fields = "default,enemies" if args.throw else "default"
    frames = args.frames
    jumps, throws, tries, tried_throws = set(), set(), {}, set()
    if os.path.exists(args.out):  # go on from an earlier search
        sprint_at = set()
        for line in open(args.out):
            w = line.split("#")[0].split()
            if len(w) != 3 or not w[0].isdigit() or int(w[0]) < start:
                continue
            if w[1:] == ["down", "F"] and "# throw" in line:
                throws.add(int(w[0]))
            elif w[1:] == ["down", "F"]:
                sprint_at.add(int(w[0]) + 20)
            elif w[1:] == ["down", "Space"]:
                jumps.add((int(w[0]), int(w[0]) in sprint_at))
    done_actions = []   # actions placed: their events and the frames they span
    frozen = start      # nothing is added before this frame: the prefix and the actions placed
    with tempfile.TemporaryDirectory() as data:
        for _ in range(400):
            write_replay(args.out, prefix, start, held, done_actions, jumps, throws, frames)
            rows = play(args.game, args.level, args.out, frames, data, fields, save)
            quiet = [a["span"] for a in done_actions]
            done, at = failure(rows, level_scene, start, quiet)
            trouble = None if done else at
            # A walk back still open: now the trace shows where the hero gets to the turn.
            if done_actions and done_actions[-1].get("open"):
                a = done_actions[-1]
                g = reached(rows, level_scene, a["span"][0], a["to"], back=True)
                if g is None:
                    print(f"{args.out}: walking back from x {a['x']} never reached x {a['to']}"
                          " (the view never scrolls back: its left edge stops the hero)",
                          file=sys.stderr)
                    return 1
                a["events"] = a["events"][:2] + [(g, 0, "up Left"), (g, 0, "down Right")]
                a["span"] = (a["span"][0], g + 30)
                a["open"] = False
                frozen = g
                continue
            if at is not None and at < 0:
                r = next(r for r in rows if r["frame"] == -at)
                print(f"{args.out}: the hero ran out of vitality at frame {-at}, x "
                      f"{r['player']['position'][0]:.2f}: the fruit on the way does not last the "
                      "walk with its waits and walks back", file=sys.stderr)
                return 1
            # The next action, once the hero gets to it before any trouble.
            if len(done_actions) < len(order):
                a = dict(order[len(done_actions)])
                f = reached(rows, level_scene, frozen, a["x"])
                if f is not None and (trouble is None or f < trouble):
                    if a["kind"] == "wait":
                        a["events"] = [(f, 0, "up Right  # wait"),
                                       (f + a["frames"], 0, "down Right")]
                        a["span"] = (f, f + a["frames"] + 30)
                    elif a["kind"] == "hold":
                        a["events"] = [(f, 0, "up Right"), (f, 0, f"down {a['key']}"),
                                       (f + a["frames"], 0, f"up {a['key']}"),
                                       (f + a["frames"], 0, "down Right")]
                        a["span"] = (f, f + a["frames"] + 30)
                    else:
                        g = reached(rows, level_scene, f, a["to"], back=True)
                        if g is None:  # not walked yet: walk left to the end and look
                            g = frames - 1
                        a["events"] = [(f, 0, "up Right  # back"), (f, 0, "down Left"),
                                       (g, 0, "up Left"), (g, 0, "down Right")]
                        a["span"] = (f, g + 30)
                        a["open"] = g == frames - 1
                    done_actions.append(a)
                    frozen = a["span"][0] if a.get("open") else a["span"][1] - 30
                    continue
            if args.throw:
                t = throw_chance(rows, level_scene, frozen, trouble, throws, tried_throws)
                if t is not None:
                    throws.add(t)
                    tried_throws.add(t)
                    continue
            if done and len(done_actions) == len(order):
                print(f"{args.out}: cleared with {len(jumps)} jumps, {len(throws)} throws")
                return 0
            if done:
                print(f"{args.out}: the level was cleared before x {order[len(done_actions)]['x']}"
                      " was reached", file=sys.stderr)
                return 1
            n = tries.get(at, 0)
            tries[at] = n + 1
            # A death beside an enemy with a weapon in hand: throw first.
            if args.throw and died_beside_enemy(rows, at):
                if n < len(THROW_TRIES):
                    t = max(frozen + 1, at - THROW_TRIES[n])
                    throws.add(t)
                    tried_throws.add(t)
                    continue
                n -= len(THROW_TRIES)
            if n >= len(TRIES):
                print(f"{args.out}: cannot get past frame {at}", file=sys.stderr)
                return 1
            # Earlier on each retry at the same spot; drop a jump that lands in the trouble.
            jumps = {j for j in jumps if not (max(frozen, at - 60) <= j[0] <= at)}
            back, sprint = TRIES[n]
            jumps.add((max(frozen + 21, at - back), sprint))
    print(f"{args.out}: gave up after 400 plays", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

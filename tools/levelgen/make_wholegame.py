#!/usr/bin/env python3
"""Assembles the whole-game replay: one input stream that plays the game from the main menu's
New Game through every level in play order, as the real scene flow goes.

    tools/levelgen/make_wholegame.py build/debug/tidelark

writes tests/data/wholegame/game.txt, which tests/scripts/whole_game.sh plays in one run of the
game from "Entry". Run it again whenever a level or its replay changes: the stream holds absolute
frame numbers, so a level that gets shorter or longer moves every level after it.

How it is put together:
  - the menu: the first arrow press shows the focus on New Game, Enter presses it;
  - then each level of the chain (1-1, 1-2, ... as long as its map exists) plays its replay,
    tests/data/wholegame/LEVEL.txt if there is one (a replay made for the state the whole game
    brings), else tests/data/levels/LEVEL.txt, shifted to the frame the level's scene starts in
    the whole game and cut where the level hands over to the tally (or the outro), with every key
    let go there;
  - the frame each level starts at and the state it starts with (lives, score, weapon, rings) are
    learnt by playing the levels one by one, each from a save holding the state the level before
    left (a level plays the same from --level as through the intro: the scene load is
    deterministic), and the whole stream is then played once from the menu to confirm it.

After 6-4 the stream runs on through the outro back to "Entry". (While a level's map does not
exist, the chain ends there and the intro falls back to the main menu; the test then fails.)

Where a replay does not finish its level from the state the whole game brings (a weapon carried
over throws where the replay sprints, a fireball flies over a pig the replay's hammer hit, the
hammer of a boss level vanishes while a fireball is held ...), it says which level, the frame (in
the level and in the whole game) and where the hero died or got stuck, and stops. With --fix it
then mends the level's own replay for that state into tests/data/wholegame/LEVEL.txt and goes on:
at each place the hero dies or gets stuck it tries what a player would try again (the jump there
earlier or later, with or without a sprint, a throw, a wait and a jump), keeping the rest of the
replay moved in time so that it meets the level where it was made for. A boss fight the mended
replay cannot win is searched as a fight: the walk stopped a little later, throws from the top of
repeated jumps. An override that no longer finishes its level (the layout changed) is dropped and
made again from the level's own replay. --verbose shows every try.

A level the search cannot mend gets an override written by hand (docs/levels.md)."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

import make_replay

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
MAPS = os.path.join(REPO, "assets", "levels")
LEVEL_REPLAYS = os.path.join(REPO, "tests", "data", "levels")
WHOLE = os.path.join(REPO, "tests", "data", "wholegame")
OUT = os.path.join(WHOLE, "game.txt")
SAVE_FIELDS = ["stageNo", "levelNo", "lifeCount", "score", "checkPoint", "potCollected",
               "projectileNo", "ringCount"]
NEW_GAME = {"stageNo": 1, "levelNo": 1, "lifeCount": 2, "score": 0, "checkPoint": 0,
            "potCollected": 0, "projectileNo": 0, "ringCount": 0}
# The menu's buttons have all come in by frame 125; the first arrow press only shows the focus
# frame, on New Game (there is no Continue without a save), and Enter presses it.
MENU = [(150, "down Down"), (150, "up Down"), (160, "down Enter"), (160, "up Enter")]
MENU_FRAMES = 600
AFTER = 4000       # frames a level's own play runs past its replay: tally, intro, outro
TAIL = 300         # frames the stream runs on in "Entry" at the end: the menu's buttons come in
PASSING = ("EndScene", "SceneLoader", "Outro")
VERBOSE = False    # --verbose: every try of a mend


def order():
    """Every level of the game in play order."""
    return [f"{s}-{n}" for s in range(1, 7) for n in range(1, 5)]


def env():
    return dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")


def read_events(path):
    """(frame, text) of every key or touch line of a replay, and its end frame."""
    events, end = [], 0
    for number, raw in enumerate(open(path), 1):
        w = raw.split("#")[0].split()
        if not w:
            continue
        if not w[0].isdigit():
            sys.exit(f"{path}:{number}: a line starts with a frame number")
        end = max(end, int(w[0]))
        if w[1:] != ["end"]:
            events.append((int(w[0]), " ".join(w[1:])))
    return events, end


def write_save(data, state):
    os.makedirs(data, exist_ok=True)
    make_replay.seed_save(data, f"{state['stageNo']}-{state['levelNo']}",
                          [state[n] for n in SAVE_FIELDS])


def play_level(game, level, replay, frames, state, data):
    """The trace of a level played on its own from a save holding `state`."""
    shutil.rmtree(data, ignore_errors=True)
    write_save(data, state)
    trace = os.path.join(data, "trace.jsonl")
    r = subprocess.run([game, "--headless", "--frames", str(frames), "--level",
                        os.path.join(MAPS, level + ".tmj"), "--input", replay, "--trace", trace,
                        "--data-dir", data], env=env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=False)
    if not os.path.exists(trace):
        sys.exit(f"{level}: the game did not play {replay}: {r.stderr.strip()}")
    with open(trace) as f:
        return [json.loads(line) for line in f if line.strip()]


def trouble(rows, level, offset):
    """None when the level was cleared; else what went wrong, with the frame in the level, the
    frame in the whole game and the hero's place."""
    cleared = next((r["frame"] for r in rows if r["scene"] == level and r["run"]["levelCleared"]),
                   None)
    died = next((r for r in rows if r["scene"] == level and r["run"]["isDead"]), None)
    if died is not None and (cleared is None or died["frame"] < cleared):
        x, y = died["player"]["position"] if died.get("player") else (float("nan"),) * 2
        return died["frame"], (f"the hero died at frame {died['frame']} of the level (frame "
                               f"{died['frame'] + offset} of the whole game) at x={x:.2f} "
                               f"y={y:.2f}")
    if cleared is None:
        seen = [r for r in rows if r["scene"] == level and r.get("player")]
        best, stuck = None, seen[0] if seen else rows[-1]
        for r in seen:
            x = r["player"]["position"][0]
            if best is None or x > best + 1e-3:
                best, stuck = x, r
        x, y = stuck["player"]["position"] if stuck.get("player") else (float("nan"),) * 2
        return stuck["frame"], (f"the level was never cleared: the hero got no further right "
                                f"after frame {stuck['frame']} of the level (frame "
                                f"{stuck['frame'] + offset} of the whole game) at x={x:.2f} "
                                f"y={y:.2f}")
    return None


# Mending a level's own replay for the state the whole game brings. The replay is kept; where
# the hero dies or gets stuck, edits near that spot are tried in turn, as a player would try
# again: the jump there moved earlier or later (with a sprint or without), a throw, a short wait.
# The rest of the replay follows each edit moved in time, so that it meets the level at the
# place it was made for (a sprint gains ground, a wait loses some). An edit is kept when the
# trouble comes later in the level; when none helps, the edit before is undone and its next
# alternative tried.
MEND_JUMPS = [(8, False), (16, False), (4, False), (26, False), (8, True), (16, True),
              (36, False), (26, True), (48, False), (36, True), (60, False), (48, True),
              (2, True), (0, True), (2, False)]
MEND_THROWS = (20, 45, 70)
MEND_WAITS = (40, 60, 90)
MEND_WAIT_JUMPS = (0, 15, 30, 45)   # frames after a wait to jump
MEND_WAIT_BACKS = (30, 80)          # frames before the trouble to wait
MEND_PLAYS = 800      # plays of a level before the search gives up
MEND_GAIN = 20        # frames of the level's own replay an edit must carry the hero further
HOLD = 18             # frames Space is held: a full jump
SPRINT = 20           # frames F is held before and after a sprint jump


def normal(events):
    """The events in frame order, a key pressed only while up and let go only while down (edits
    may overlap)."""
    out, held = [], set()
    for f, what in sorted(events, key=lambda e: e[0]):
        w = what.split()
        if len(w) == 2 and w[0] in ("down", "up"):
            if (w[0] == "down") == (w[1] in held):
                continue
            (held.add if w[0] == "down" else held.discard)(w[1])
        out.append((f, what))
    return out


def held(events, key, frame):
    down = False
    for f, what in events:
        if f > frame:
            break
        w = what.split()
        if len(w) == 2 and w[1] == key:
            down = w[0] == "down"
    return down


class Mender:
    """A level's own replay, mended edit by edit for a carried state. A plan is the edited head
    (every event up to frame `cut`) and the own replay's events after its frame `since`, moved by
    `shift` frames."""

    def __init__(self, game, level, events, end, state, work):
        self.game, self.level, self.own, self.end = game, level, events, end
        self.state, self.work, self.plays = state, work, 0
        s, n = (int(v) for v in level.split("-"))
        # Where the hero is in each frame of the own replay, played as it was made (a new game's
        # save naming the level): the course the rest of the replay is timed for.
        rows = self.run(os.path.join(LEVEL_REPLAYS, level + ".txt"),
                        dict(NEW_GAME, stageNo=s, levelNo=n), count=False)
        self.course = {r["frame"]: r["player"]["position"][0] for r in rows
                       if r["scene"] == level and r.get("player")}
        # A play runs a little past the frame the own replay clears the level (moved with the
        # plan), not to the replay's end line.
        self.cleared = next((r["frame"] for r in rows if r["scene"] == level
                             and r["run"]["levelCleared"]), self.end)

    def run(self, replay, state, count=True, shift=0):
        self.plays += count
        frames = self.end + 900 if not count else self.cleared + max(0, shift) + 600
        return play_level(self.game, self.level, replay, frames, state,
                          os.path.join(self.work, "m"))

    def events(self, plan):
        head, cut, since, shift = plan
        return normal(head + [(f + shift, w) for f, w in self.own if f > since and f + shift > cut])

    def write(self, events, path, note=""):
        with open(path, "w") as f:
            held = ("no weapon", "the hammer", "the fireball")[self.state["projectileNo"]]
            f.write(f"# {self.level} in the whole game, where the hero comes in with {held}: its "
                    f"own replay,\n# mended where that changes the run{note}.\n"
                    f"# Made by tools/levelgen/make_wholegame.py --fix.\n")
            f.writelines(f"{fr} {w}\n" for fr, w in events)
            f.write(f"{max(self.end, events[-1][0] + 1) if events else self.end} end\n")

    def judge(self, plan):
        """(trouble or None, rows) of a plan."""
        path = os.path.join(self.work, "mend.txt")
        self.write(self.events(plan), path)
        rows = self.run(path, self.state, shift=plan[3])
        return trouble(rows, self.level, 0), rows

    def aligned(self, plan, rows):
        """The plan with its tail moved so that the tail's first event comes when the hero gets
        to where it was on the own replay's course for that event."""
        head, cut, since, shift = plan
        first = next((f for f, w in self.own if f > since and f + shift > cut), None)
        if first is None or first not in self.course:
            return plan
        x = self.course[first]
        t = next((r["frame"] for r in rows if r["frame"] > cut and r["scene"] == self.level
                  and r.get("player") and r["player"]["position"][0] >= x - 1e-3), None)
        return plan if t is None else (head, cut, since, t - first)

    def edits(self, plan, rows, bad):
        """Plans that try to get past the trouble of `plan`, in the order a player would try."""
        at = bad[0]
        head, cut, since, shift = plan
        full = self.events(plan)
        ground = max((r["frame"] for r in rows if r["scene"] == self.level and r.get("player")
                      and r["frame"] <= at and r["player"]["collisions"]["below"]), default=at)
        weapon = any(r["run"]["projectileNo"] for r in rows if r["frame"] == at)
        tries = []
        # Jumps a little before the trouble, and, for a death in the air, before the take-off.
        anchors = [at] + ([ground] if ground < at - 8 else [])
        for anchor in anchors:
            for back, sprint in MEND_JUMPS:
                j = anchor - back
                if j - (SPRINT if sprint else 0) <= cut:
                    continue
                keep = [(f, w) for f, w in full if not (w.split()[-1] == "Space"
                                                        and min(j, ground) - 2 <= f <= at + HOLD)]
                if held(keep, "Space", j):
                    continue
                add = [(j, "down Space"), (j + HOLD, "up Space")]
                if sprint:
                    add = [(j - SPRINT, "down F"), *add, (j + HOLD + SPRINT, "up F")]
                tries.append((keep + add, max(at, j + HOLD + SPRINT)))
        if weapon:
            for back in MEND_THROWS:
                t = at - back
                if t > cut and not held(full, "F", t):
                    tries.append((full + [(t, "down F"), (t + 2, "up F")], at))
        # A wait: let an enemy come on or a platform come round, then walk on, or jump at once
        # or a little later.
        for n, w in ((n, ground - back) for back in MEND_WAIT_BACKS for n in MEND_WAITS):
            if w > cut and held(full, "Right", w) and not held(full, "Space", w):
                moved = [(f, e) for f, e in full if f <= w] + [(w, "up Right"),
                         (w + n, "down Right")] + [(f + n, e) for f, e in full if f > w]
                tries.append((moved, at + n))
                for k in MEND_WAIT_JUMPS:
                    j = w + n + k
                    jumped = [(f, e) for f, e in moved if not (e.split()[-1] == "Space"
                                                               and j - 2 <= f <= at + n + HOLD)]
                    tries.append((jumped + [(j, "down Space"), (j + HOLD, "up Space")],
                                  max(at + n, j + HOLD)))
        for events, until in tries:
            events = normal(events)
            yield [(f, w) for f, w in events if f <= until], until, until - shift, shift

    def progress(self, bad, plan):
        return bad[0] - plan[3]   # the trouble's frame on the own replay's course

    def search(self, plan=([], -1, -1, 0)):
        """(events, whether they clear the level): the mended events, or the plan that got
        furthest when none clears it. `plan` is where to start: the own replay as it is, or
        a hand-made head."""
        bad, rows = self.judge(plan)
        best = plan, bad
        stack = []   # (plan, its trouble, its edits not tried yet)
        while bad is not None:
            stack.append((plan, bad, self.edits(plan, rows, bad)))
            found = None
            while stack and found is None and self.plays < MEND_PLAYS:
                parent, pbad, options = stack[-1]
                for option in options:
                    if self.plays >= MEND_PLAYS:
                        break
                    tbad, trows = self.judge(option)
                    # Moving the tail changes how the hero gets there (a sprint sooner): a few
                    # rounds until it stays put.
                    fixed, rounds = option, 0
                    while rounds < 3:
                        moved = self.aligned(fixed, trows)
                        if moved[3] == fixed[3]:
                            break
                        fixed, rounds = moved, rounds + 1
                        tbad, trows = self.judge(fixed)
                    if VERBOSE:
                        print(f"  edit up to frame {option[1]}, the rest moved {fixed[3]:+d}: "
                              + (tbad[1] if tbad else "cleared"))
                    if tbad is None or (self.progress(tbad, fixed)
                                        > self.progress(pbad, parent) + MEND_GAIN):
                        found = fixed, tbad, trows
                        break
                else:
                    stack.pop()
            if found is None:
                return self.events(best[0]), False
            plan, bad, rows = found
            if bad is not None and self.progress(bad, plan) > self.progress(best[1], best[0]):
                best = plan, bad
        return self.events(plan), True


def mend(game, level, events, end, state, out, work):
    """Writes to `out` the level's own replay mended for `state`. Returns whether it clears the
    level, and the events that got furthest."""
    os.makedirs(WHOLE, exist_ok=True)
    m = Mender(game, level, events, end, state, work)
    print(f"{level}: mending its replay for the whole game's state")
    found, whole = m.search()
    print(f"{level}: " + ("mended" if whole else "no mend clears it") + f" in {m.plays} plays")
    if whole:
        m.write(found, out)
    return whole, found


# A boss fight for a state the level's own replay does not win (a fireball flies flatter than
# the hammer): where the walk stops, how many frames later, and F tapped at these frames of
# repeated full jumps, one jump every GAP frames: a throw from high in the jump.
FIGHT_STOPS = range(0, 44, 4)
FIGHT_TAPS = [(), (8, 15, 22, 29), (6, 13, 20, 27), (4, 12, 20, 28)]
FIGHT_GAPS = (30, 34, 40)
FIGHT_FRAMES = 2400   # frames of fighting tried before giving up on a pattern


def fight(stop, taps, gap):
    """The fight's input lines from frame `stop` on: standing throws every 40 frames, or throws
    from repeated jumps."""
    events, t = [(stop, "up Right")], stop + 2
    while t < stop + FIGHT_FRAMES:
        if taps:
            events += [(t, "down Space"), (t + 18, "up Space")]
            events += [(t + k, w) for k in taps for w in ("down F", "up F")]
            t += gap
        else:
            events += [(t + 28, "down F"), (t + 30, "up F")]
            t += 40
    return sorted(((f + (w == "up F"), w) for f, w in events), key=lambda e: e[0])


def fight_fix(game, level, events, state, out, work):
    """Searches a boss fight from `state`: the level's replay up to where its walk stops, then
    the stop moved and the throws made from jumps, until the head falls with the hero alive."""
    os.makedirs(WHOLE, exist_ok=True)
    stops = [f for f, w in events if w == "up Right"]
    if not stops:
        return False
    walk = [(f, w) for f, w in events if f < stops[-1]]
    print(f"{level}: searching a boss fight from the whole game's state")
    for delta in FIGHT_STOPS:
        for taps in FIGHT_TAPS:
            for gap in FIGHT_GAPS if taps else (40,):
                lines = walk + fight(stops[-1] + delta, taps, gap)
                trial = os.path.join(work, "fight.txt")
                with open(trial, "w") as f:
                    held = ("no weapon", "the hammer", "the fireball")[state["projectileNo"]]
                    f.write(f"# {level} in the whole game, where the hero comes in with {held}:\n"
                            f"# its own replay up to frame {stops[-1]}, then the walk stops at "
                            f"frame {stops[-1] + delta} and F is tapped\n"
                            + (f"# at frames {', '.join(map(str, taps))} of a full jump every "
                               f"{gap} frames.\n" if taps else "# every 40 frames.\n")
                            + "# Made by tools/levelgen/make_wholegame.py --fix.\n")
                    f.writelines(f"{fr} {w}\n" for fr, w in lines)
                    end = lines[-1][0] + 1
                    f.write(f"{end} end\n")
                rows = play_level(game, level, trial, end + AFTER, state, os.path.join(work, "f"))
                if trouble(rows, level, 0) is None:
                    shutil.copyfile(trial, out)
                    print(f"{level}: won with the walk stopped {delta:+d} frames from the replay's "
                          f"stop" + (f", throws at {taps} of a jump every {gap}" if taps else ""))
                    return True
    return False


def assemble(game, do_fix):
    chain, missing = [], None
    for level in order():
        if not os.path.exists(os.path.join(MAPS, level + ".tmj")):
            missing = level
            break
        chain.append(level)

    with tempfile.TemporaryDirectory() as work:
        menu = os.path.join(work, "menu.txt")
        with open(menu, "w") as f:
            f.writelines(f"{fr} {what}\n" for fr, what in MENU)
        subprocess.run([game, "--headless", "--frames", str(MENU_FRAMES), "--input", menu,
                        "--trace", os.path.join(work, "menu.jsonl"), "--data-dir",
                        os.path.join(work, "menu")], env=env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        rows = [json.loads(line) for line in open(os.path.join(work, "menu.jsonl"))]
        first = next((r["frame"] for r in rows if r["scene"] == chain[0]), None) if chain else None
        if first is None:
            sys.exit(f"New Game on the menu did not lead to {chain[0] if chain else '1-1'}")
        # A scene that loads at the end of frame F first runs in frame F + 1, that level's frame 0.
        offset, state = first + 1, dict(NEW_GAME)
        lines = [f"{fr} {what}" for fr, what in MENU]
        starts = []   # (level, offset, the save it starts with, its replay)
        ending = None
        stop = None   # (level, offset, why): a level the stream cannot play through
        for level in chain:
            source = os.path.join(WHOLE, level + ".txt")
            if not os.path.exists(source):
                source = os.path.join(LEVEL_REPLAYS, level + ".txt")
            if not os.path.exists(source):
                sys.exit(f"{level}: the level exists but has no replay in {LEVEL_REPLAYS}")
            events, end = read_events(source)
            rows = play_level(game, level, source, end + AFTER, state, os.path.join(work, "l"))
            bad = trouble(rows, level, offset)
            own = os.path.join(LEVEL_REPLAYS, level + ".txt")
            if bad is not None and do_fix and source != own and os.path.exists(own):
                # An override made for an older layout or state: search again from the level's
                # own replay.
                print(f"{level}: {os.path.relpath(source, REPO)} no longer finishes the level "
                      f"({bad[1]}); dropped, searching again from {os.path.relpath(own, REPO)}")
                os.remove(source)
                source = own
                events, end = read_events(source)
                rows = play_level(game, level, source, end + AFTER, state, os.path.join(work, "l"))
                bad = trouble(rows, level, offset)
            if bad is not None and do_fix:
                print(f"{level}: {os.path.relpath(source, REPO)} does not finish from the state "
                      f"the whole game brings: {bad[1]}")
                out = os.path.join(WHOLE, level + ".txt")
                # A boss level whose walk does not reach the fight is mended up to it; the fight
                # itself is searched as a fight, not with jumps.
                boss = level.endswith("-4")
                stops = [f for f, w in events if w == "up Right"]
                in_fight = boss and stops and bad[0] >= stops[-1] - 30
                found = in_fight and fight_fix(game, level, events, state, out, work)
                if not found and not in_fight:
                    found, furthest = mend(game, level, events, end, state, out, work)
                    if not found and boss:
                        found = fight_fix(game, level, furthest, state, out, work)
                if found:
                    source = out
                    events, end = read_events(source)
                    rows = play_level(game, level, source, end + AFTER, state,
                                      os.path.join(work, "l"))
                    bad = trouble(rows, level, offset)
                else:
                    if os.path.exists(out):
                        os.remove(out)
                    print(f"{level}: no {'fight that wins' if boss else 'replay'} found from "
                          "that state", file=sys.stderr)
            if bad is not None:
                shown = ", ".join(f"{n} {state[n]}" for n in SAVE_FIELDS[2:])
                stop = (level, offset, f"{os.path.relpath(source, REPO)} does not finish the "
                        f"level from the state the whole game brings ({shown}): {bad[1]}")
                print(f"{level}: {stop[2]}. Make a replay for that state in "
                      f"tests/data/wholegame/{level}.txt, or run this again with --fix",
                      file=sys.stderr)
                ending = (offset, None)
                starts.append((level, offset, dict(state), source))
                break
            starts.append((level, offset, dict(state), source))
            # The replay up to the frame the level is cleared, then every key let go, as a player
            # does at the exit. The hero comes to rest before the tally: its speed outlives the
            # scene, and a level played on its own starts from rest.
            cleared = next(r["frame"] for r in rows if r["scene"] == level and r["run"]["levelCleared"])
            cut, held = [], []
            for f, what in events:
                if f > cleared:
                    break
                w = what.split()
                if w[0] == "down" and w[1] not in held:
                    held.append(w[1])
                elif w[0] == "up" and w[1] in held:
                    held.remove(w[1])
                cut.append((f, what))
            cut += [(cleared + 1, f"up {key}") for key in held]
            played = os.path.join(work, "cut.txt")
            with open(played, "w") as f:
                f.writelines(f"{fr} {what}\n" for fr, what in cut)
            rows = play_level(game, level, played, end + AFTER, state, os.path.join(work, "l"))
            bad = trouble(rows, level, offset)
            if bad is not None:
                sys.exit(f"{level}: letting go of the keys after the exit at frame {cleared} "
                         f"changes the run: {bad[1]}")
            leave = next((r["frame"] for r in rows if r["frame"] > cleared and r["scene"] in PASSING),
                         None)
            if leave is None:
                sys.exit(f"{level}: cleared at frame {cleared}, but no tally came")
            after = next((r for r in rows if r["frame"] > leave and r["scene"] not in PASSING), None)
            if after is None:
                sys.exit(f"{level}: after the tally nothing came within {end + AFTER} frames")
            lines.append(f"# {level}: {os.path.relpath(source, REPO)} from frame {offset}")
            lines += [f"{f + offset} {what}" for f, what in cut]
            following = after["frame"] + 1 + offset
            state = {n: after["save"][n] for n in SAVE_FIELDS}
            if after["scene"] == "Entry":
                ending = (after["frame"] + offset, "the outro" if level == "6-4" else
                          f"{missing} does not exist: the intro goes back to the menu")
                break
            expected = chain[chain.index(level) + 1]  # the last of the chain ends in "Entry"
            if after["scene"] != expected:
                sys.exit(f"{level}: after the tally came {after['scene']}, not {expected}")
            offset = following
            print(f"{level}: cleared; the next level from frame {offset} with "
                  + ", ".join(f"{n} {state[n]}" for n in SAVE_FIELDS[2:]))
        if ending is None:
            sys.exit("the chain did not end in the main menu")

    header = [
        "# The whole game from the main menu's New Game: every level's replay in play order, each",
        "# shifted to the frame its scene starts in the real scene flow and cut where its tally",
        "# begins. Made by tools/levelgen/make_wholegame.py; regenerate it when a level changes.",
        "# tests/scripts/whole_game.sh plays it and checks the lines below:",
        "#   level LEVEL at FRAME: the save's fields in the level's first frame",
        "#   back to Entry at FRAME: why the chain ends there",
    ]
    for level, at, st, _ in starts:
        header.append(f"# level {level} at {at}: " + " ".join(f"{n}={st[n]}" for n in SAVE_FIELDS))
    if stop:
        header.append(f"# stops at {stop[0]} at {stop[1]}: {stop[2]}")
    else:
        header.append(f"# back to Entry at {ending[0]}: {ending[1]}")
    os.makedirs(WHOLE, exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(header + lines + [f"{ending[0] + TAIL} end"]) + "\n")
    if stop:
        print(f"{os.path.relpath(OUT, REPO)}: {len(starts) - 1} levels played through; the stream "
              f"stops in {stop[0]}", file=sys.stderr)
        return False
    print(f"{os.path.relpath(OUT, REPO)}: {len(starts)} levels, back to Entry at frame "
          f"{ending[0]} ({ending[1]})")
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("game")
    ap.add_argument("--fix", action="store_true",
                    help="search a replay for a level that does not finish from the whole game's "
                         "state, into tests/data/wholegame/LEVEL.txt")
    ap.add_argument("--no-check", action="store_true",
                    help="skip the final play of the whole stream")
    ap.add_argument("--verbose", action="store_true", help="show every try of a mend")
    args = ap.parse_args()
    global VERBOSE
    VERBOSE = args.verbose
    whole = assemble(os.path.abspath(args.game), args.fix)
    if args.no_check:
        return 0 if whole else 1
    check = os.path.join(REPO, "tests", "scripts", "whole_game.sh")
    status = subprocess.run(["bash", check, os.path.abspath(args.game)]).returncode
    return status if whole else 1


if __name__ == "__main__":
    sys.exit(main())

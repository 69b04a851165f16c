"""The frame trace (--trace, docs/trace.md) as the test scripts read it: one JSON object per
frame. The scripts under tests/scripts import this (tests/support/prelude.sh puts it on the path)
instead of reading the file each in its own way."""
import json
import sys


def frames(path):
    """The frames of a trace file one by one, for a trace too long to hold whole. A last line cut
    short (a run killed mid-write) ends them; a broken line anywhere else is an error."""
    with open(path) as f:
        for line in f:
            try:
                yield json.loads(line)
            except json.JSONDecodeError:
                if line.endswith("\n"):
                    raise
                return


def read(path):
    """Every frame of a trace file, in order."""
    return list(frames(path))


def fail(script, message):
    """Ends the script with a message naming it."""
    print(f"{script}: {message}")
    sys.exit(1)


def first(rows, test, what, script="trace"):
    """The first frame `test` holds for; the script fails, saying `what` never happened, when none
    does."""
    for row in rows:
        if test(row):
            return row
    fail(script, f"{what} never happened")


def player_position(row):
    """The player's (x, y) in a frame, or None when the frame has no player."""
    player = row.get("player")
    return tuple(player["position"]) if player else None

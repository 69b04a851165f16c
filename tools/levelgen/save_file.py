#!/usr/bin/env python3
"""Writes a save file (save.ovk, the game's binary record) for a level's run, as the game itself
writes it: a new game's save naming the level (two spare lives, nothing else), or one holding
given values. The replay tools and the level checks start every run from such a save.

    tools/levelgen/save_file.py FOLDER LEVEL [STAGE LEVEL LIVES SCORE CHECKPOINT POT WEAPON RINGS]
"""
import os
import re
import struct
import sys

NAMES = ["stageNo", "levelNo", "lifeCount", "score", "checkPoint", "potCollected", "projectileNo",
         "ringCount"]


def write_save(folder, level, values=None):
    """Writes FOLDER/save.ovk for `level` ("2-3"); `values` are the eight fields of NAMES. Returns
    False, writing nothing, for a name that is not a level."""
    m = re.fullmatch(r"(\d+)-(\d+)", level)
    if not m:
        return False

    def text(s):
        b = s.encode()
        return bytes([len(b)]) + b  # every name here is shorter than 128 bytes

    values = values or [int(m[1]), int(m[2]), 2, 0, 0, 0, 0, 0]
    blob = (b"\x00" + struct.pack("<iiii", 1, -1, 1, 0)
            + b"\x0c" + struct.pack("<i", 2)
            + text("Tidelark, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null")
            + b"\x05" + struct.pack("<i", 1) + text("GameData") + struct.pack("<i", len(NAMES))
            + b"".join(text(n) for n in NAMES) + b"\x00" * 8 + b"\x08" * 8 + struct.pack("<i", 2)
            + struct.pack("<8i", *values) + b"\x0b")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "save.ovk"), "wb") as f:
        f.write(blob)
    return True


if __name__ == "__main__":
    if len(sys.argv) not in (3, 3 + len(NAMES)):
        sys.exit(__doc__)
    given = [int(v) for v in sys.argv[3:]] or None
    sys.exit(0 if write_save(sys.argv[1], sys.argv[2], given) else f"{sys.argv[2]}: not a level")

#!/usr/bin/env python3
"""Writes assets/levels/EnemiesTest.tmj, the enemies' test level: flat ground from left to right
with every enemy kind along the way (snail, skull, two frogs, snake, crow, bat, spider, octopuses
in a crowd and alone, a plain and a climbing pig, a swordfish on its pad, the plain enemy), a
hammer to throw at them, the coyote that springs in from the left once the player passes its
marker, the player, the camera rig and the level canvas.

Run from the repository root: python3 tools/levels/make_enemies_test.py
(`--start X` puts the player at x = X instead, `--out FILE` writes elsewhere: a quick look at
one stretch of the level.)
"""
import argparse

from testmap import HALF_WIDTH, TestMap

m = TestMap(columns=240, rows=20, ground_top=0.6)  # 48 x 4 units
ground = m.layer()
top_row = m.row_of(m.ground_top)
for c in range(m.columns):
    m.paint(ground, c, top_row, m.gid("ground_top"))
    for r in range(top_row + 1, m.rows):
        m.paint(ground, c, r, m.gid("ground_fill"))
m.wall(ground, 0, 1, 3.0)  # the level's left end
m.wall(ground, m.columns - 1, m.columns, 3.0)  # and its right end

args = argparse.ArgumentParser()
args.add_argument("--start", type=float, default=1.0)
args.add_argument("--out", default="assets/levels/EnemiesTest.tmj")
args = args.parse_args()

G = m.ground_top
player = m.point("player/Player", "Player", args.start, G + 0.05)
m.point("items/HammerPickup", "HammerPickup", 2.2, G + 0.05)

m.point("enemies/Snail", "Snail", 4.2, G)
m.point("enemies/Skull", "Skull", 5.4, G)
m.point("enemies/Frog", "Frog", 6.8, G)
m.point("enemies/Frog", "Frog reverse", 8.2, G, hasShell=False, reverseFrog=True)
m.point("enemies/Snake", "Snake", 10.2, G)
m.point("enemies/Crow", "Crow", 12.6, G + 1.3)
m.point("enemies/Bat", "Bat", 14.6, G + 1.4)
up = m.point("", "Spider top", 17.0, G + 1.8)
down = m.point("", "Spider bottom", 17.0, G + 0.35)
m.point("enemies/Spider", "Spider", 17.0, G + 1.8, moveByTrigger=True,
        upPos=("object", up), downPos=("object", down))
for i, x in enumerate((20.0, 20.4, 20.8)):
    m.point("enemies/Octopus", f"Octopus crowd {i + 1}", x, G + 0.07)
m.point("enemies/Octopus", "Octopus alone", 23.0, G + 0.07, hasShell=False)
m.point("enemies/Pig", "Pig", 26.0, G)
m.point("enemies/Pig", "Pig climbing", 28.0, G, moveDiagonallyUp=True)
pad = m.point("enemies/SwordfishPad", "Swordfish pad", 31.5, G + 0.03)
m.point("enemies/Swordfish", "Swordfish", 31.5, G + 1.2, collisionObject=("object", pad))
m.point("items/Enemy", "Enemy", 34.0, G)
# The coyote waits out of sight; passing x 38.86 brings it in from the left.
m.point("enemies/Coyote", "Coyote", 38.0, G)

m.guide_track()
m.camera_rig(player, max(HALF_WIDTH, args.start + 1.0))
m.point("flow/LevelCanvas", "Canvas", 0, 0)
m.write(args.out, [("Ground", ground, None)])

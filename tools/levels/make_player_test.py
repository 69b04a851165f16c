#!/usr/bin/env python3
"""Writes assets/levels/PlayerTest.tmj, the player's test level: flat ground, walls, slopes up and
down at several angles (80 degrees climbs, 80.5 does not), a one-way platform, an ice zone, a guide
track under the camera path, the player, the camera rig and the touch controls.

Run from the repository root: python3 tools/levels/make_player_test.py
The map uses the stage-1 tileset the build lays out (../tilesets/stage1.tsj); tile ids are read
from assets/art/tiles/*.sprite in the same order the build uses, so they stay in step with the art.
"""
import math

from testmap import HALF_WIDTH, PPU, TILE, TestMap

m = TestMap(columns=200, rows=20, ground_top=0.6)  # 40 x 4 units
ground = m.layer()
decor = m.layer()
top_row = m.row_of(m.ground_top)
ICE = (25, 29)
for c in range(m.columns):
    icy = m.col_of(ICE[0]) <= c < m.col_of(ICE[1])
    m.paint(ground, c, top_row, m.gid("ice_top" if icy else "ground_top"))
    for r in range(top_row + 1, m.rows):
        m.paint(ground, c, r, m.gid("ice_fill" if icy else "ground_fill"))
m.wall(ground, 0, 1, 3.0)  # the level's left end
m.wall(ground, m.columns - 1, m.columns, 3.0)  # and its right end
m.wall(ground, m.col_of(33), m.col_of(33.4), m.ground_top + 0.4)  # a low wall to jump over


def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


STEEP = math.degrees(math.atan(2))  # the steep slope art: two tiles up for one across


def hill(name, left, rise, up_deg, top_len, down_deg):
    """A hill on the ground: up at up_deg, flat for top_len, down at down_deg (world units).
    Sides at 45 degrees and at the steep art's angle get slope tiles; others a stepped look."""
    up_run = rise / math.tan(math.radians(up_deg))
    down_run = rise / math.tan(math.radians(down_deg))
    b, t = m.ground_top, m.ground_top + rise
    world = [(left, b), (left + up_run, t), (left + up_run + top_len, t),
             (left + up_run + top_len + down_run, b)]
    x0, y0 = m.px(*world[0])
    points = [{"x": round(m.px(*p)[0] - x0, 3), "y": round(m.px(*p)[1] - y0, 3)} for p in world]
    m.add({"type": "player/Slope", "name": name, "x": x0, "y": y0, "polygon": points,
         "properties": []})
    # Placeholder look: earth in the cells whose centre lies inside the hill.
    for c in range(m.col_of(left) - 1, m.col_of(world[3][0]) + 2):
        for r in range(m.row_of(t) - 1, top_row):
            cx, cy = (c + 0.5) * TILE / PPU, (m.rows - r - 0.5) * TILE / PPU
            if inside(world, cx, cy):
                top = not inside(world, cx, cy + TILE / PPU)
                m.paint(decor, c, r, m.gid("ground_top" if top else "ground_fill"))
            else:
                m.paint(decor, c, r, 0)
    rows = round(rise * PPU / TILE)

    def side(first_col, step, frame):
        """Slope art along one side; step is +1 going up to the right, -1 to the left."""
        per_col = 2 if frame.startswith("slope_steep") else 1
        for i in range(rows // per_col):
            c = first_col + step * i
            bottom = top_row - 1 - per_col * i
            for k in range(per_col):
                m.paint(decor, c, bottom - per_col + 1 + k, m.gid(frame, k))
            for r in range(bottom + 1, top_row):
                m.paint(decor, c, r, m.gid("ground_fill"))

    for angle, first, step, art in ((up_deg, m.col_of(left), 1, "_up"),
                                    (down_deg, m.col_of(world[3][0]) - 1, -1, "_down")):
        if abs(angle - 45) < 1e-6:
            side(first, step, "slope45" + art)
        elif abs(angle - STEEP) < 1e-6:
            side(first, step, "slope_steep" + art)
    return world[3][0]


hill("Slope 45", 6, 0.6, 45, 1.0, 45)
hill("Slope 63", 10, 0.8, STEEP, 0.8, STEEP)
hill("Slope 80 up, 63 down", 13.5, 0.8, 80, 0.8, STEEP)
hill("Slope 80.5 (a wall to jump), 45 down", 17, 0.6, 80.5, 0.6, 45)
hill("Slope 30 up, 75 down", 19.2, 0.3, 30, 0.2, 75)

# A one-way plank 0.6 above the ground: jump up through it, land on it.
PLANK = (22, 23.6, m.ground_top + 0.6)
m.rect("player/OneWayPlatform", "Plank", PLANK[0], PLANK[2] - 0.1, PLANK[1], PLANK[2])
for c in range(m.col_of(PLANK[0]), m.col_of(PLANK[1])):
    frame = ("oneway_left" if c == m.col_of(PLANK[0]) else
             "oneway_right" if c == m.col_of(PLANK[1]) - 1 else "oneway_mid")
    m.paint(decor, c, m.row_of(PLANK[2]), m.gid(frame))

m.rect("player/IceZone", "Ice", ICE[0], m.ground_top, ICE[1], m.ground_top + 1.0)

m.guide_track()
player = m.point("player/Player", "Player", 1.0, m.ground_top + 0.05)
m.camera_rig(player, HALF_WIDTH)
m.point("hud/TouchControls", "TouchControls", 0, 0)
m.write("assets/levels/PlayerTest.tmj", [("Decor", decor, {"collides": False}),
                                         ("Ground", ground, None)])

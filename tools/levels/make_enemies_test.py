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
import glob
import json
import math
import os

PPU = 80  # art pixels per world unit
TILE = 16
COLUMNS, ROWS = 240, 20  # 48 x 4 units
MAP_PX_HEIGHT = ROWS * TILE
GROUND_TOP = 0.6  # world y of the ground's surface


def tile_ids():
    """Local tile id of each frame's first cell, as the grid tileset numbers them."""
    ids, next_id = {}, 0
    for path in sorted(glob.glob("assets/art/tiles/*.sprite")):
        name, width, height = None, 0, 0

        def close():
            nonlocal next_id
            if name:
                ids[name] = next_id
                next_id += math.ceil(width / TILE) * math.ceil(height / TILE)

        for line in open(path):
            line = line.rstrip("\n")
            if line.startswith("frame "):
                close()
                name, width, height = line.split()[1], 0, 0
            elif name and line and not line.startswith(("#", "pivot")):
                width, height = max(width, len(line)), height + 1
        close()
    return ids


T = tile_ids()


def gid(frame, cell=0):
    return T[frame] + cell + 1  # the tileset's first GID is 1


def row_of(y):
    """The row whose top edge is at world height y."""
    return round((ROWS * TILE / PPU - y) * PPU / TILE)


def col_of(x):
    return round(x * PPU / TILE)


ground = [0] * (COLUMNS * ROWS)


def paint(layer, col, row, value):
    if 0 <= col < COLUMNS and 0 <= row < ROWS:
        layer[row * COLUMNS + col] = value


top_row = row_of(GROUND_TOP)
for c in range(COLUMNS):
    paint(ground, c, top_row, gid("ground_top"))
    for r in range(top_row + 1, ROWS):
        paint(ground, c, r, gid("ground_fill"))


def wall(col_from, col_to, top_y):
    """Solid columns from the ground up to top_y."""
    for c in range(col_from, col_to):
        for r in range(row_of(top_y), top_row):
            paint(ground, c, r, gid("ground_top" if r == row_of(top_y) else "ground_fill"))


wall(0, 1, 3.0)  # the level's left end
wall(COLUMNS - 1, COLUMNS, 3.0)  # and its right end

objects = []


def add(obj):
    obj.setdefault("id", len(objects) + 1)
    obj.setdefault("name", "")
    obj.setdefault("type", "")
    obj.setdefault("rotation", 0)
    obj.setdefault("visible", True)
    obj.setdefault("width", 0)
    obj.setdefault("height", 0)
    objects.append(obj)
    return obj["id"]


def px(x, y):
    return x * PPU, MAP_PX_HEIGHT - y * PPU


def rect(cls, name, left, bottom, right, top, **props):
    x, y = px(left, top)
    return add({"type": cls, "name": name, "x": x, "y": y, "width": (right - left) * PPU,
                "height": (top - bottom) * PPU, "properties": props_list(props)})


def point(cls, name, x, y, **props):
    px_x, px_y = px(x, y)
    return add({"type": cls, "name": name, "x": px_x, "y": px_y, "point": True,
                "properties": props_list(props)})


def props_list(props):
    out = []
    for k, v in props.items():
        if isinstance(v, tuple) and v[0] == "object":
            out.append({"name": k, "type": "object", "value": v[1]})
        elif isinstance(v, tuple) and v[0] == "vec2":
            out.append({"name": k, "type": "class", "propertytype": "Vec2",
                        "value": {"x": round(v[1], 5), "y": round(v[2], 5)}})
        elif isinstance(v, bool):
            out.append({"name": k, "type": "bool", "value": v})
        elif isinstance(v, int):
            out.append({"name": k, "type": "int", "value": v})
        elif isinstance(v, float):
            out.append({"name": k, "type": "float", "value": v})
        else:
            out.append({"name": k, "type": "string", "value": v})
    return out



args = argparse.ArgumentParser()
args.add_argument("--start", type=float, default=1.0)
args.add_argument("--out", default="assets/levels/EnemiesTest.tmj")
args = args.parse_args()

G = GROUND_TOP
player = point("player/Player", "Player", args.start, G + 0.05)
point("items/HammerPickup", "HammerPickup", 2.2, G + 0.05)

point("enemies/Snail", "Snail", 4.2, G)
point("enemies/Skull", "Skull", 5.4, G)
point("enemies/Frog", "Frog", 6.8, G)
point("enemies/Frog", "Frog reverse", 8.2, G, hasShell=False, reverseFrog=True)
point("enemies/Snake", "Snake", 10.2, G)
point("enemies/Crow", "Crow", 12.6, G + 1.3)
point("enemies/Bat", "Bat", 14.6, G + 1.4)
up = point("", "Spider top", 17.0, G + 1.8)
down = point("", "Spider bottom", 17.0, G + 0.35)
point("enemies/Spider", "Spider", 17.0, G + 1.8, moveByTrigger=True,
      upPos=("object", up), downPos=("object", down))
for i, x in enumerate((20.0, 20.4, 20.8)):
    point("enemies/Octopus", f"Octopus crowd {i + 1}", x, G + 0.07)
point("enemies/Octopus", "Octopus alone", 23.0, G + 0.07, hasShell=False)
point("enemies/Pig", "Pig", 26.0, G)
point("enemies/Pig", "Pig climbing", 28.0, G, moveDiagonallyUp=True)
pad = point("enemies/SwordfishPad", "Swordfish pad", 31.5, G + 0.03)
point("enemies/Swordfish", "Swordfish", 31.5, G + 1.2, collisionObject=("object", pad))
point("items/Enemy", "Enemy", 34.0, G)
# The coyote waits out of sight; passing x 38.86 brings it in from the left.
point("enemies/Coyote", "Coyote", 38.0, G)

# The guide track lies inside the ground under the whole camera path.
rect("player/GuideTrack", "Track", 0, GROUND_TOP - 0.2, COLUMNS * TILE / PPU, GROUND_TOP - 0.1)

HALF_WIDTH = 1.5 * 854 / 480  # the view's half-width
CAMERA_Y = GROUND_TOP + 0.9  # the view's bottom at the map's bottom
edge = point("player/CameraCollider", "CameraCollider", 0, CAMERA_Y)
START_X = max(HALF_WIDTH, args.start + 1.0)
target = point("player/CameraTarget", "CameraTarget", START_X, CAMERA_Y,
               **{"player": ("object", player), "cameraCollider": ("object", edge)})
point("player/MainCamera", "Main Camera", START_X, CAMERA_Y,
      **{"CameraFollow.target": ("object", target), "CameraFollow.useBounds": True,
         "CameraFollow.boundsMin": ("vec2", HALF_WIDTH, CAMERA_Y),
         "CameraFollow.boundsMax": ("vec2", COLUMNS * TILE / PPU - HALF_WIDTH, CAMERA_Y + 10)})
point("flow/LevelCanvas", "Canvas", 0, 0)

level = {
    "type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
    "renderorder": "right-down", "infinite": False, "width": COLUMNS, "height": ROWS,
    "tilewidth": TILE, "tileheight": TILE, "nextlayerid": 3, "nextobjectid": len(objects) + 1,
    "backgroundcolor": "#6fb8ee",
    "properties": [{"name": "pixelsPerUnit", "type": "int", "value": PPU}],
    "tilesets": [{"firstgid": 1, "source": "../tilesets/stage1.tsj"}],
    "layers": [
        {"type": "tilelayer", "id": 1, "name": "Ground", "width": COLUMNS, "height": ROWS,
         "x": 0, "y": 0, "opacity": 1, "visible": True, "data": ground},
        {"type": "objectgroup", "id": 2, "name": "Objects", "draworder": "topdown", "x": 0,
         "y": 0, "opacity": 1, "visible": True, "objects": objects},
    ],
}

with open(args.out, "w") as f:
    json.dump(level, f, separators=(",", ":"))
    f.write("\n")
print("wrote", args.out + ":", len(objects), "objects")

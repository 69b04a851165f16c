#!/usr/bin/env python3
"""Writes assets/levels/PlayerTest.tmj, the player's test level: flat ground, walls, slopes up and
down at several angles (80 degrees climbs, 80.5 does not), a one-way platform, an ice zone, a guide
track under the camera path, the player, the camera rig and the touch controls.

Run from the repository root: python3 tools/levels/make_player_test.py
The map uses the stage-1 tileset the build lays out (../tilesets/stage1.tsj); tile ids are read
from assets/art/tiles/*.sprite in the same order the build uses, so they stay in step with the art.
"""
import glob
import json
import math
import os

PPU = 80  # art pixels per world unit
TILE = 16
COLUMNS, ROWS = 200, 20  # 40 x 4 units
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
decor = [0] * (COLUMNS * ROWS)


def paint(layer, col, row, value):
    if 0 <= col < COLUMNS and 0 <= row < ROWS:
        layer[row * COLUMNS + col] = value


top_row = row_of(GROUND_TOP)
ICE = (25, 29)
for c in range(COLUMNS):
    icy = col_of(ICE[0]) <= c < col_of(ICE[1])
    paint(ground, c, top_row, gid("ice_top" if icy else "ground_top"))
    for r in range(top_row + 1, ROWS):
        paint(ground, c, r, gid("ice_fill" if icy else "ground_fill"))


def wall(col_from, col_to, top_y):
    """Solid columns from the ground up to top_y."""
    for c in range(col_from, col_to):
        for r in range(row_of(top_y), top_row):
            paint(ground, c, r, gid("ground_top" if r == row_of(top_y) else "ground_fill"))


wall(0, 1, 3.0)  # the level's left end
wall(COLUMNS - 1, COLUMNS, 3.0)  # and its right end
wall(col_of(33), col_of(33.4), GROUND_TOP + 0.4)  # a low wall to bump into and jump over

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
    b, t = GROUND_TOP, GROUND_TOP + rise
    world = [(left, b), (left + up_run, t), (left + up_run + top_len, t),
             (left + up_run + top_len + down_run, b)]
    x0, y0 = px(*world[0])
    points = [{"x": round(px(*p)[0] - x0, 3), "y": round(px(*p)[1] - y0, 3)} for p in world]
    add({"type": "player/Slope", "name": name, "x": x0, "y": y0, "polygon": points,
         "properties": []})
    # Placeholder look: earth in the cells whose centre lies inside the hill.
    for c in range(col_of(left) - 1, col_of(world[3][0]) + 2):
        for r in range(row_of(t) - 1, top_row):
            cx, cy = (c + 0.5) * TILE / PPU, (ROWS - r - 0.5) * TILE / PPU
            if inside(world, cx, cy):
                top = not inside(world, cx, cy + TILE / PPU)
                paint(decor, c, r, gid("ground_top" if top else "ground_fill"))
            else:
                paint(decor, c, r, 0)
    rows = round(rise * PPU / TILE)

    def side(first_col, step, frame):
        """Slope art along one side; step is +1 going up to the right, -1 to the left."""
        per_col = 2 if frame.startswith("slope_steep") else 1
        for i in range(rows // per_col):
            c = first_col + step * i
            bottom = top_row - 1 - per_col * i
            for k in range(per_col):
                paint(decor, c, bottom - per_col + 1 + k, gid(frame, k))
            for r in range(bottom + 1, top_row):
                paint(decor, c, r, gid("ground_fill"))

    for angle, first, step, art in ((up_deg, col_of(left), 1, "_up"),
                                    (down_deg, col_of(world[3][0]) - 1, -1, "_down")):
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
PLANK = (22, 23.6, GROUND_TOP + 0.6)
rect("player/OneWayPlatform", "Plank", PLANK[0], PLANK[2] - 0.1, PLANK[1], PLANK[2])
for c in range(col_of(PLANK[0]), col_of(PLANK[1])):
    frame = ("oneway_left" if c == col_of(PLANK[0]) else
             "oneway_right" if c == col_of(PLANK[1]) - 1 else "oneway_mid")
    paint(decor, c, row_of(PLANK[2]), gid(frame))

rect("player/IceZone", "Ice", ICE[0], GROUND_TOP, ICE[1], GROUND_TOP + 1.0)

# The guide track lies inside the ground under the whole camera path.
rect("player/GuideTrack", "Track", 0, GROUND_TOP - 0.2, COLUMNS * TILE / PPU, GROUND_TOP - 0.1)

HALF_WIDTH = 1.5 * 854 / 480  # the view's half-width
CAMERA_Y = GROUND_TOP + 0.9  # the view's bottom at the map's bottom
player = point("player/Player", "Player", 1.0, GROUND_TOP + 0.05)
edge = point("player/CameraCollider", "CameraCollider", 0, CAMERA_Y)
target = point("player/CameraTarget", "CameraTarget", HALF_WIDTH, CAMERA_Y,
               **{"player": ("object", player), "cameraCollider": ("object", 0)})
# The camera collider id is known only now; set the reference.
objects[target - 1]["properties"][1]["value"] = edge
point("player/MainCamera", "Main Camera", HALF_WIDTH, CAMERA_Y,
      **{"CameraFollow.target": ("object", target), "CameraFollow.useBounds": True,
         "CameraFollow.boundsMin": ("vec2", HALF_WIDTH, CAMERA_Y),
         "CameraFollow.boundsMax": ("vec2", COLUMNS * TILE / PPU - HALF_WIDTH, CAMERA_Y + 10)})
point("hud/TouchControls", "TouchControls", 0, 0)

level = {
    "type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
    "renderorder": "right-down", "infinite": False, "width": COLUMNS, "height": ROWS,
    "tilewidth": TILE, "tileheight": TILE, "nextlayerid": 4, "nextobjectid": len(objects) + 1,
    "backgroundcolor": "#6fb8ee",
    "properties": [{"name": "pixelsPerUnit", "type": "int", "value": PPU}],
    "tilesets": [{"firstgid": 1, "source": "../tilesets/stage1.tsj"}],
    "layers": [
        {"type": "tilelayer", "id": 1, "name": "Decor", "width": COLUMNS, "height": ROWS,
         "x": 0, "y": 0, "opacity": 1, "visible": True, "data": decor,
         "properties": [{"name": "collides", "type": "bool", "value": False}]},
        {"type": "tilelayer", "id": 2, "name": "Ground", "width": COLUMNS, "height": ROWS,
         "x": 0, "y": 0, "opacity": 1, "visible": True, "data": ground},
        {"type": "objectgroup", "id": 3, "name": "Objects", "draworder": "topdown", "x": 0,
         "y": 0, "opacity": 1, "visible": True, "objects": objects},
    ],
}

os.makedirs("assets/levels", exist_ok=True)
with open("assets/levels/PlayerTest.tmj", "w") as f:
    json.dump(level, f, separators=(",", ":"))
    f.write("\n")
print("wrote assets/levels/PlayerTest.tmj:", len(objects), "objects")

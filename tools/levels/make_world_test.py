#!/usr/bin/env python3
"""Writes assets/levels/WorldTest.tmj, the test level of the world objects: from the start
rightwards two eggs (a ring and a weapon), a hidden egg zone, a flower, a ring, an extra life, a
key, a rock that hides the level's pot, a fairy's egg, a platform that shuttles over a pit, one that
starts when touched, a spring under an icicle, a one-way platform on a loop, a creator sending
platforms up a shaft, a bonus platform that goes when the key is taken, water, and a boulder that
rolls in. Also the player, the camera rig, the guide track and the HUD canvas ("Canvas").

Run from the repository root: python3 tools/levels/make_world_test.py
Tile ids are read from assets/art/tiles/*.sprite in the order the build lays the stage-1 tileset
out (8 columns, frames in source order, big frames taking several cells).
"""
import argparse
import glob
import json
import math

PPU = 80
TILE = 16
COLUMNS, ROWS = 250, 20  # 50 x 4 units
MAP_HEIGHT = ROWS * TILE / PPU
G = 0.6  # the ground's surface
PITS = [(16.0, 19.0), (31.4, 32.6), (38.0, 39.2)]  # x ranges without ground


def tile_ids():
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


def gid(frame):
    return T[frame] + 1


def ground_data():
    top_row = round((MAP_HEIGHT - G) * PPU / TILE)
    solid = [all(not (a <= c * 0.2 < b) for a, b in PITS) for c in range(COLUMNS)]
    data = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            v = 0
            if r >= top_row and solid[c]:
                right_edge = c + 1 < COLUMNS and not solid[c + 1]
                left_edge = c > 0 and not solid[c - 1]
                if r == top_row:
                    v = gid("ground_top_right" if right_edge else
                            "ground_top_left" if left_edge else "ground_top")
                else:
                    v = gid("ground_right" if right_edge else
                            "ground_left" if left_edge else "ground_fill")
            data.append(v)
    return data


parser = argparse.ArgumentParser()
parser.add_argument("--out", default="assets/levels/WorldTest.tmj")
parser.add_argument("--start", type=float, default=1.2, help="the player's x (to look at a part)")
args = parser.parse_args()

objects = []


def px(v):
    return round(v * PPU, 3)


def prop(name, value, kind=None):
    if kind is None:
        kind = {bool: "bool", int: "int", float: "float", str: "string"}[type(value)]
    p = {"name": name, "type": kind, "value": value}
    if kind == "class":
        p["propertytype"] = "Vec2"
    return p


def ref(name, obj):
    return {"name": name, "type": "object", "value": obj["id"]}


def vec(name, x, y):
    return prop(name, {"x": x, "y": y}, "class")


def add(cls, name, x, y, props=(), w=0, h=0):
    """A point (w = h = 0) at (x, y), or a rectangle whose top-left corner is (x, y)."""
    o = {"id": len(objects) + 1, "name": name, "type": cls, "x": px(x), "y": px(MAP_HEIGHT - y),
         "width": px(w), "height": px(h), "rotation": 0, "visible": True,
         "properties": list(props)}
    if w == 0 and h == 0:
        o["point"] = True
    objects.append(o)
    return o


def waypoints(points):
    return [vec("MovingPlatform.localWaypoints.%d" % i, x, y) for i, (x, y) in enumerate(points)]


def borders(name, left, right):
    add("", name, left, 0.2, [prop("tag", "Borders"), prop("layer", "Items"),
                              prop("BoxCollider.isTrigger", True)], right - left, 0.2)


add("player/Ground", "Wall left", -0.2, 4, w=0.2, h=4)
add("player/Ground", "Wall right", 50, 4, w=0.2, h=4)
for i, (a, b) in enumerate(PITS):
    borders("Borders pit %d" % (i + 1), a, b)
add("player/GuideTrack", "Track", 0, 0.55, w=50, h=0.1)

player = add("player/Player", "Player", args.start, 0.62)
wall = add("player/CameraCollider", "CameraCollider", 0, 2.5)
view_x = max(2.66875, args.start + 1.4688)
target = add("player/CameraTarget", "CameraTarget", view_x, 1.15,
             [ref("player", player), ref("cameraCollider", wall)])
add("player/MainCamera", "Main Camera", view_x, 1.5,
    [ref("CameraFollow.target", target), prop("CameraFollow.useBounds", True),
     vec("CameraFollow.boundsMin", 2.66875, 1.5), vec("CameraFollow.boundsMax", 47.33125, 2.5)])
add("flow/LevelCanvas", "Canvas", 0, 0)

# Eggs: kick them or shoot them twice.
add("world/Egg", "Egg ring", 2.6, G, [prop("theRing", True)])
add("world/Egg", "Egg weapon", 3.6, G, [prop("projectile", True)])
hidden = add("world/Egg", "Egg hidden", 6.6, G, [prop("theFlower", True)])
add("world/EggSpawn", "EggSpawn", 6.3, G + 0.6, [ref("egg", hidden)], 0.6, 0.6)

# Collectibles.
add("world/Flower", "Flower", 8.2, G + 0.12)
add("world/Ring", "Ring", 9.0, G + 0.12)
add("world/ExtraLife", "ExtraLife", 9.8, G + 0.12)
add("world/Key", "Key", 10.6, G + 0.12)
# The level's pot, hidden in a rock: run into the rock.
rock_pot = add("world/Pot", "Pot", 13.0, G)
add("world/PotRock", "PotRock", 13.0, G + 0.08, [ref("pot", rock_pot)])
# After the rock: a protected player would smash it without finding the pot.
add("world/Egg", "Egg fairy", 14.4, G, [prop("theFairy", True)])

# Platforms: a shuttle over the first pit, one that rises when touched.
add("world/MovingPlatform", "Shuttle", 15.6, G - 0.0375,
    waypoints([(0, 0), (3.6, 0)]) + [prop("MovingPlatform.speed", 0.8)])
add("world/MovingPlatform", "Lift", 21.0, G + 0.1625,
    waypoints([(0, 0), (0, 1.2)]) + [prop("MovingPlatform.onTouchMovement", True),
                                     prop("MovingPlatform.waitTime", 1.0)])

# A spring under an icicle.
add("world/Jumper", "Jumper", 23.6, G)
add("world/Icicle", "Icicle", 25.4, 2.3)

# A one-way platform on a loop, tagged "Platform": jump up through it.
add("world/MovingPlatform", "Loop", 27.4, G + 0.5625,
    waypoints([(0, 0), (1.2, 0), (1.2, 0.8), (0, 0.8)]) +
    [prop("tag", "Platform"), prop("MovingPlatform.cyclic", True),
     prop("MovingPlatform.oneWayPlatform", True), prop("MovingPlatform.speed", 0.5),
     prop("MovingPlatform.verticalRayCount", 4), prop("MovingPlatform.easeAmount", 0.0)])

# A shaft with platforms rising out of it every 2 s, each gone 6 s later.
add("world/PlatformCreator", "PlatformCreator", 32.0, 0.0)

# The bonus platform, a step up in the air that goes once the key is taken.
add("world/MovingPlatform", "Bonus", 35.0, G + 0.5125,
    waypoints([(0, 0), (0.8, 0)]) + [prop("MovingPlatform.bonusPlatform", True),
                                      prop("MovingPlatform.speed", 0.4),
                                      prop("SpriteRenderer.sprite", "world/platform_bonus")])

# Water in the last pit, and a boulder that rolls in from the right.
add("world/WaterSplash", "Water", 38.6, 0.35)
add("world/Boulder", "Boulder", 46.0, G + 0.14)

level = {
    "type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
    "renderorder": "right-down", "infinite": False, "width": COLUMNS, "height": ROWS,
    "tilewidth": TILE, "tileheight": TILE, "nextlayerid": 3, "nextobjectid": len(objects) + 1,
    "backgroundcolor": "#6fb8ee",
    "properties": [prop("pixelsPerUnit", PPU)],
    "tilesets": [{"firstgid": 1, "source": "../tilesets/stage1.tsj"}],
    "layers": [
        {"type": "tilelayer", "id": 1, "name": "Ground", "width": COLUMNS, "height": ROWS,
         "x": 0, "y": 0, "opacity": 1, "visible": True, "data": ground_data()},
        {"type": "objectgroup", "id": 2, "name": "Objects", "x": 0, "y": 0, "opacity": 1,
         "visible": True, "draworder": "topdown", "objects": objects},
    ],
}
with open(args.out, "w") as f:
    json.dump(level, f, indent=1)
    f.write("\n")
print("wrote %s (%d objects)" % (args.out, len(objects)))

"""What the hand-written test maps share: the stage-1 tile ids, a grid of tile layers, Tiled
objects with typed properties, the camera rig and the map file itself.

Used by the make_*_test.py scripts beside it; run them from the repository root.
"""
import glob
import json
import math
import os

PPU = 80  # art pixels per world unit
TILE = 16
HALF_WIDTH = 1.5 * 854 / 480  # the view's half-width


def tile_ids():
    """Frame name -> tile id, in the order the build lays the stage-1 tileset out (frames in
    source order, big frames taking several cells)."""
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


class TestMap:
    """A map of `columns` x `rows` tiles with flat ground whose surface is at `ground_top`."""

    def __init__(self, columns, rows, ground_top):
        self.columns, self.rows, self.ground_top = columns, rows, ground_top
        self.width = columns * TILE / PPU
        self.px_height = rows * TILE
        self.tiles = tile_ids()
        self.objects = []

    def gid(self, frame, cell=0):
        return self.tiles[frame] + cell + 1  # the tileset's first GID is 1

    def row_of(self, y):
        """The row whose top edge is at world height y."""
        return round((self.rows * TILE / PPU - y) * PPU / TILE)

    def col_of(self, x):
        return round(x * PPU / TILE)

    def layer(self):
        return [0] * (self.columns * self.rows)

    def paint(self, layer, col, row, value):
        if 0 <= col < self.columns and 0 <= row < self.rows:
            layer[row * self.columns + col] = value

    def wall(self, layer, col_from, col_to, top_y):
        """Solid columns from the ground up to top_y."""
        top_row = self.row_of(self.ground_top)
        for c in range(col_from, col_to):
            for r in range(self.row_of(top_y), top_row):
                frame = "ground_top" if r == self.row_of(top_y) else "ground_fill"
                self.paint(layer, c, r, self.gid(frame))

    def add(self, obj):
        obj.setdefault("id", len(self.objects) + 1)
        obj.setdefault("name", "")
        obj.setdefault("type", "")
        obj.setdefault("rotation", 0)
        obj.setdefault("visible", True)
        obj.setdefault("width", 0)
        obj.setdefault("height", 0)
        self.objects.append(obj)
        return obj["id"]

    def px(self, x, y):
        return x * PPU, self.px_height - y * PPU

    def rect(self, cls, name, left, bottom, right, top, **props):
        x, y = self.px(left, top)
        return self.add({"type": cls, "name": name, "x": x, "y": y,
                         "width": (right - left) * PPU, "height": (top - bottom) * PPU,
                         "properties": props_list(props)})

    def point(self, cls, name, x, y, **props):
        px_x, px_y = self.px(x, y)
        return self.add({"type": cls, "name": name, "x": px_x, "y": px_y, "point": True,
                         "properties": props_list(props)})

    def guide_track(self):
        """The guide track lies inside the ground under the whole camera path."""
        self.rect("player/GuideTrack", "Track", 0, self.ground_top - 0.2, self.width,
                  self.ground_top - 0.1)

    def camera_rig(self, player, start_x):
        """The camera, its target following `player` and the view's left edge collider; the
        view's bottom sits at the map's bottom."""
        camera_y = self.ground_top + 0.9
        edge = self.point("player/CameraCollider", "CameraCollider", 0, camera_y)
        target = self.point("player/CameraTarget", "CameraTarget", start_x, camera_y,
                            **{"player": ("object", player), "cameraCollider": ("object", edge)})
        self.point("player/MainCamera", "Main Camera", start_x, camera_y,
                   **{"CameraFollow.target": ("object", target), "CameraFollow.useBounds": True,
                      "CameraFollow.boundsMin": ("vec2", HALF_WIDTH, camera_y),
                      "CameraFollow.boundsMax": ("vec2", self.width - HALF_WIDTH, camera_y + 10)})

    def write(self, out, tile_layers):
        """Writes the map: `tile_layers` is a list of (name, data, properties), drawn in order,
        then the object layer."""
        layers = []
        for i, (name, data, props) in enumerate(tile_layers, start=1):
            layer = {"type": "tilelayer", "id": i, "name": name, "width": self.columns,
                     "height": self.rows, "x": 0, "y": 0, "opacity": 1, "visible": True,
                     "data": data}
            if props:
                layer["properties"] = props_list(props)
            layers.append(layer)
        layers.append({"type": "objectgroup", "id": len(layers) + 1, "name": "Objects",
                       "draworder": "topdown", "x": 0, "y": 0, "opacity": 1, "visible": True,
                       "objects": self.objects})
        level = {
            "type": "map", "version": "1.10", "tiledversion": "1.10.2",
            "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
            "width": self.columns, "height": self.rows, "tilewidth": TILE, "tileheight": TILE,
            "nextlayerid": len(layers) + 1, "nextobjectid": len(self.objects) + 1,
            "backgroundcolor": "#6fb8ee",
            "properties": [{"name": "pixelsPerUnit", "type": "int", "value": PPU}],
            "tilesets": [{"firstgid": 1, "source": "../tilesets/stage1.tsj"}],
            "layers": layers,
        }
        os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
        with open(out, "w") as f:
            json.dump(level, f, separators=(",", ":"))
            f.write("\n")
        print("wrote", out + ":", len(self.objects), "objects")

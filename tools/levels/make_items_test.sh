#!/usr/bin/env bash
# Writes assets/levels/ItemsTest.tmj, the test level for the player's items and contacts: flat
# ground with one pit (a "Borders" trigger under it), and along the way from left to right
#   a red flame behind the start (walk left into it for the burning death),
#   the hammer pick-up, an apple, an orange and grapes, a rock (a tackle), milk,
#   the fireball pick-up, the pit, a plain enemy (throw at it or jump it), an eggplant,
#   the skateboard pick-up, a rock and a boulder to ride through, a second enemy to ride over.
# Also the player, the camera rig, the guide track and the HUD canvas ("Canvas").
#
# Run from the repository root: tools/levels/make_items_test.sh
# Only bash and awk: tile ids are read from assets/art/tiles/*.sprite in the order the build lays
# the stage-1 tileset out (8 columns, frames in source order, big frames taking several cells).
set -euo pipefail
out=${1:-assets/levels/ItemsTest.tmj}
[ -d assets/art/tiles ] || { echo "make_items_test.sh: run it from the repository root" >&2; exit 1; }

cols=200 rows=20        # 40 x 4 units of 16-pixel tiles at 80 pixels per unit
top_row=17              # ground surface at y = 0.6
pit_from=60 pit_to=64   # columns without ground: x 12.0 to 12.8

# First cell of each tile frame, as the grid tileset numbers them (local id, 0-based).
tile_id() {
  awk -v want="$1" '
    function close_frame() {
      if (name != "") { ids[name] = next_id; next_id += int((w + 15) / 16) * int((h + 15) / 16) }
    }
    /^frame / { close_frame(); name = $2; w = 0; h = 0; next }
    name != "" && NF > 0 && $0 !~ /^(#|pivot)/ { if (length($0) > w) w = length($0); h++ }
    END { close_frame(); if (!(want in ids)) exit 1; print ids[want] }
  ' $(ls assets/art/tiles/*.sprite | LC_ALL=C sort)
}
top=$(($(tile_id ground_top) + 1))   # the tileset's first GID is 1
fill=$(($(tile_id ground_fill) + 1))
edge_r=$(($(tile_id ground_top_right) + 1))
edge_l=$(($(tile_id ground_top_left) + 1))
side_r=$(($(tile_id ground_right) + 1))
side_l=$(($(tile_id ground_left) + 1))

ground_data() {
  local r c v out=()
  for ((r = 0; r < rows; r++)); do
    for ((c = 0; c < cols; c++)); do
      v=0
      if ((r >= top_row && (c < pit_from || c >= pit_to))); then
        if ((r == top_row)); then
          v=$top
          ((c == pit_from - 1)) && v=$edge_r
          ((c == pit_to)) && v=$edge_l
        else
          v=$fill
          ((c == pit_from - 1)) && v=$side_r
          ((c == pit_to)) && v=$side_l
        fi
      fi
      out+=("$v")
    done
  done
  local IFS=,
  echo "${out[*]}"
}

# Objects: world x and the height above y = 0 in units, converted to map pixels (y down).
next_id=1
objects=()
px_x() { awk -v x="$1" 'BEGIN { printf "%g", x * 80 }'; }
px_y() { awk -v y="$1" 'BEGIN { printf "%g", 320 - y * 80 }'; }
# point CLASS NAME X Y [PROPERTIES-JSON]
point() {
  objects+=("{\"id\": $next_id, \"name\": \"$2\", \"type\": \"$1\", \"x\": $(px_x "$3"), \"y\": $(px_y "$4"), \"width\": 0, \"height\": 0, \"rotation\": 0, \"visible\": true, \"point\": true, \"properties\": [${5:-}]}")
  next_id=$((next_id + 1))
}
# rect CLASS NAME LEFT TOP WIDTH HEIGHT [PROPERTIES-JSON] (world units, TOP is the upper edge)
rect() {
  objects+=("{\"id\": $next_id, \"name\": \"$2\", \"type\": \"$1\", \"x\": $(px_x "$3"), \"y\": $(px_y "$4"), \"width\": $(px_x "$5"), \"height\": $(px_x "$6"), \"rotation\": 0, \"visible\": true, \"properties\": [${7:-}]}")
  next_id=$((next_id + 1))
}
ref() { echo "{\"name\": \"$1\", \"type\": \"object\", \"value\": $2}"; }

g=0.6 # the ground's surface
rect player/Ground "Wall left" -0.2 4 0.2 4
rect player/Ground "Wall right" 40 4 0.2 4
rect "" "Borders pit" 12.0 0.2 0.8 0.2 \
  '{"name": "tag", "type": "string", "value": "Borders"}, {"name": "layer", "type": "string", "value": "Items"}, {"name": "BoxCollider.isTrigger", "type": "bool", "value": true}'
rect player/GuideTrack "Track" 0 0.55 40 0.1

point items/RedFlame "RedFlame" 0.45 $g
point player/Player "Player" 1.2 0.62
player=$((next_id - 1))
point player/CameraCollider "CameraCollider" 0 2.5
wall=$((next_id - 1))
point player/CameraTarget "CameraTarget" 2.66875 1.15 "$(ref player $player), $(ref cameraCollider $wall)"
target=$((next_id - 1))
point player/MainCamera "Main Camera" 2.66875 1.5 \
  "$(ref CameraFollow.target $target), {\"name\": \"CameraFollow.useBounds\", \"type\": \"bool\", \"value\": true}, {\"name\": \"CameraFollow.boundsMin\", \"type\": \"class\", \"propertytype\": \"Vec2\", \"value\": {\"x\": 2.66875, \"y\": 1.5}}, {\"name\": \"CameraFollow.boundsMax\", \"type\": \"class\", \"propertytype\": \"Vec2\", \"value\": {\"x\": 37.33125, \"y\": 2.5}}"
point flow/LevelCanvas "Canvas" 0 0

point items/HammerPickup "HammerPickup" 2.0 0.62
point items/Apple "Apple" 2.8 0.62
point items/Orange "Orange" 3.3 0.62
point items/Grapes "Grapes" 3.8 0.62
point items/Rock "Rock" 5.5 $g
point items/Milk "Milk" 7.0 0.62
point items/FireballPickup "FireballPickup" 9.0 0.62
point items/Enemy "Enemy" 15.0 $g
point items/Eggplant "Eggplant" 18.0 1.2
point items/SkateboardPickup "SkateboardPickup" 21.0 0.62
point items/Rock "Rock" 24.0 $g
point items/Boulder "Boulder" 27.0 $g
point items/Enemy "Enemy" 31.0 $g

objects_json() {
  local IFS=$'\n'
  local first=1 o
  for o in "${objects[@]}"; do
    if ((first)); then first=0; else printf ',\n'; fi
    printf '    %s' "$o"
  done
}

{
  cat <<EOF
{"type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
 "renderorder": "right-down", "infinite": false, "width": $cols, "height": $rows,
 "tilewidth": 16, "tileheight": 16, "nextlayerid": 3, "nextobjectid": $next_id,
 "backgroundcolor": "#6fb8ee",
 "properties": [{"name": "pixelsPerUnit", "type": "int", "value": 80}],
 "tilesets": [{"firstgid": 1, "source": "../tilesets/stage1.tsj"}],
 "layers": [
  {"type": "tilelayer", "id": 1, "name": "Ground", "width": $cols, "height": $rows, "x": 0, "y": 0,
   "opacity": 1, "visible": true,
   "data": [$(ground_data)]},
  {"type": "objectgroup", "id": 2, "name": "Objects", "x": 0, "y": 0, "opacity": 1, "visible": true,
   "draworder": "topdown", "objects": [
$(objects_json)
  ]}
 ]}
EOF
} >"$out"
echo "wrote $out ($((next_id - 1)) objects)"

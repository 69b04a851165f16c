#!/usr/bin/env bash
# Every scene a player stops in has its own music: the menu, the stage card, the tally and game
# over start theirs as they load, the bonus stage its own intro and then its theme, and each boss
# level's arena object holds that stage's boss theme (the first boss's is the template's own).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

status=0
check() {  # SCENE FRAMES EXPECTED...: the music clips started in order, each "clip:loop"
  local scene=$1 frames=$2
  shift 2
  rm -rf "$work/d"
  run_game --headless --scene "$scene" --frames "$frames" --data-dir "$work/d" \
    --trace "$work/$scene.jsonl" --trace-fields audio
  python3 - "$scene" "$work/$scene.jsonl" "$@" <<'PY' || status=1
import sys

import trace

scene, path, want = sys.argv[1], sys.argv[2], sys.argv[3:]
heard = []
for row in trace.frames(path):
    if row.get("scene") not in (None, scene):
        break  # the scene moved on; what follows is another's
    heard += [f'{s["clip"]}:{str(s["loop"]).lower()}' for s in row["audio"]["started"]
              if not s["oneShot"] and ("theme" in s["clip"] or "intro" in s["clip"]
                                       or s["clip"] in ("stage_card", "game_over"))]
if heard[:len(want)] != want:
    sys.exit(f"{scene}: expected {want}, heard {heard}")
print(f"{scene}: {' then '.join(heard[:len(want)])}")
PY
}
check Entry 60 menu_theme:true
check SceneLoader 60 stage_card:false
check EndScene 60 tally_theme:true
check GameOver 60 game_over:false
check BonusStage 240 bonus_intro:false bonus_theme:true

python3 - "$repo/assets" <<'PY' || status=1
import json, sys
assets = sys.argv[1]
template = json.load(open(f"{assets}/templates/enemies/BossThemeManager.json"))
default = next(c["clip"] for c in template["components"] if c["type"] == "AudioSource")
clips = {}
for stage in range(1, 7):
    level = json.load(open(f"{assets}/levels/{stage}-4.tmj"))
    for layer in level["layers"]:
        for o in layer.get("objects", []):
            if not o.get("type", "").startswith("enemies/BossThemeManager"):
                continue
            props = {p["name"]: p["value"] for p in o.get("properties", [])}
            clip = props.get("AudioSource.clip")
            if clip is None:
                t = json.load(open(f"{assets}/templates/{o['type']}.json"))
                clip = next(c["clip"] for c in t["components"] if c["type"] == "AudioSource")
            clips[stage] = clip
want = {stage: f"boss{stage}_theme" for stage in range(1, 7)}
if clips != want:
    sys.exit(f"boss levels: expected {want}, found {clips}")
print("boss levels: " + ", ".join(f"{s}-4 {c}" for s, c in sorted(clips.items())))
PY
exit $status

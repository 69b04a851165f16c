#!/usr/bin/env bash
# Plays every level that has a committed replay (tests/data/levels/<level>.txt: Right
# held, jumps at the obstacles) and reads the trace: the hero never dies, the exit sets the run
# state's levelCleared, and the tally scene "EndScene" follows. In a boss level the hero beats the
# boss: its head falls, the save holds the next stage's first level, and the tally comes 9 s after.
# Each run starts from a new game's save that names the level itself (as when the player arrives
# there from the level before), so an exit saves the next level and a boss the next stage's first.
# The run goes on past the replay's end until the intro after the tally has loaded the level the
# save names (or, while that level does not exist yet, fallen back to the main menu). The final
# boss's level goes on through the outro to the main menu instead: stage 0 saved, no continue.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"

# Each level starts from the save the game holds on reaching it (its stage and level, from its
# start, two spare lives), so the number it saves after the exit or the boss is the one that follows
# it in play.
seed_save() {
  python3 "$repo/tools/levelgen/save_file.py" "$1" "$2"
}

status=0
for replay in "$tests"/data/levels/*.txt; do level=$(basename "$replay" .txt)
  [ -f "$repo/assets/levels/$level.tmj" ] || { echo "$level: no map for replay $replay"; status=1; continue; }
  frames=$(replay_frames "$replay")
  frames=${frames:-15000}
  frames=$((frames + 700))  # the tally, the intro and the next scene
  rm -rf "$work/d"
  seed_save "$work/d" "$level"
  if ! "$game" --headless --frames "$frames" --level "$repo/assets/levels/$level.tmj" \
    --data-dir "$work/d" --input "$replay" --trace "$work/$level.jsonl" --trace-fields default,boss,ui 2>"$work/err"; then
    echo "$level: the game failed:"; cat "$work/err"; status=1; continue
  fi
  python3 - "$level" "$work/$level.jsonl" "$repo/assets/levels" <<'PY' || status=1
import os, sys

import trace

level, path, maps = sys.argv[1], sys.argv[2], sys.argv[3]
rows = trace.read(path)
cleared = next((r["frame"] for r in rows if r["scene"] == level and r["run"].get("levelCleared")), None)
died = next((r for r in rows if r["scene"] == level and r["run"].get("isDead")), None)
if died is not None and (cleared is None or died["frame"] < cleared):
    pos = died.get("player", {}).get("position")
    where = f"x={pos[0]:.2f} y={pos[1]:.2f}" if pos else "an unknown place"
    sys.exit(f"{level}: the hero died at frame {died['frame']} at {where}")
if cleared is None:
    # Where the replay got stuck: the last frame the hero got further right than ever before.
    last = [r for r in rows if r["scene"] == level and r.get("player")]
    if not last:
        sys.exit(f"{level}: the level was never cleared, and no frame shows the hero")
    best, stuck = None, last[0]
    for r in last:
        x = r["player"]["position"][0]
        if best is None or x > best + 1e-3:
            best, stuck = x, r
    x, y = stuck["player"]["position"]
    ex, ey = last[-1]["player"]["position"]
    sys.exit(f"{level}: the level was never cleared; the hero got stuck at frame {stuck['frame']} "
             f"at x={x:.2f} y={y:.2f} (it went no further right after that) and ended at "
             f"frame {last[-1]['frame']} at x={ex:.2f} y={ey:.2f}")
outro = next((r["frame"] for r in rows if r["frame"] > cleared and r["scene"] == "Outro"), None)
if outro is not None:
    # The final boss: its defeat plays the outro 9 s later, the outro saves stage 0 and ends at
    # the main menu, which then offers a new game and no continue.
    beaten = next((r["frame"] for r in rows if r["scene"] == level and r.get("boss")
                   and r["boss"]["headDead"]), None)
    if beaten is None:
        sys.exit(f"{level}: the outro came, but the boss was never beaten")
    if not 540 <= outro - beaten <= 541:
        sys.exit(f"{level}: the outro came {outro - beaten} frames after the boss was beaten, not 9 s")
    menu = [r for r in rows if r["frame"] > outro and r["scene"] == "Entry"]
    if not menu:
        sys.exit(f"{level}: the outro never ended at the main menu")
    save = menu[-1]["save"] or {}
    if save.get("stageNo") != 0:
        sys.exit(f"{level}: after the outro the save holds {save}, not stage 0")
    shown = {b["path"] for b in (menu[-1].get("ui") or {}).get("buttons", [])}
    if "Canvas/Buttons/NewGame" not in shown or "Canvas/Buttons/Continue" in shown:
        sys.exit(f"{level}: the menu after the outro shows {sorted(shown)}: new game, no continue")
    print(f"{level}: boss beaten at frame {beaten}, outro from frame {outro}, "
          f"main menu from frame {menu[0]['frame']} with stage 0 saved and no continue")
    sys.exit(0)
tally = next((r["frame"] for r in rows if r["frame"] > cleared and r["scene"] == "EndScene"), None)
if tally is None:
    sys.exit(f"{level}: cleared at frame {cleared}, but the scene \"EndScene\" never came")
boss = [r for r in rows if r["scene"] == level and r.get("boss")]
if boss:
    beaten = next((r["frame"] for r in boss if r["boss"]["headDead"]), None)
    if beaten is None:
        sys.exit(f"{level}: the boss was never beaten")
    # The boss sees its head gone in the frame after the head falls.
    if not 540 <= tally - beaten <= 541:
        sys.exit(f"{level}: the tally came {tally - beaten} frames after the boss was beaten, not 9 s")
    save = next(r for r in rows if r["frame"] == tally)["save"] or {}
    stage = int(level.split("-")[0])
    if (save.get("stageNo"), save.get("levelNo"), save.get("checkPoint")) != (stage + 1, 1, 0):
        sys.exit(f"{level}: after the boss the save holds {save}, not stage {stage + 1} level 1")
    print(f"{level}: boss beaten at frame {beaten}")
# The intro plays the level the save names.
at_tally = next(r for r in rows if r["frame"] == tally)["save"] or {}
following = f"{at_tally.get('stageNo')}-{at_tally.get('levelNo')}"
expected = following if os.path.exists(os.path.join(maps, following + ".tmj")) else "Entry"
after = next((r for r in rows if r["frame"] > tally and r["scene"] not in ("EndScene", "SceneLoader")),
             None)
if after is None or after["scene"] != expected:
    got = after["scene"] if after else "nothing"
    sys.exit(f"{level}: after the tally and the intro came {got}, not {expected}")
print(f"{level}: cleared at frame {cleared}, tally from frame {tally}, then {expected}")
PY
done
exit $status

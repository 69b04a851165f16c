#!/usr/bin/env bash
# Assist mode's game speed in the real window: at 60 % a level's steps come 36 times a real second
# (the window loop asks the game for its clock), and each step is the same as at full speed: the
# window's trace at 60 % holds the same run as a headless run of the same frames.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
need_window_tools
frames=360
mkdir -p "$work/data" "$work/headless"
prefs='{"float": {}, "int": {"assistSpeed": 60}, "string": {}}'
echo "$prefs" >"$work/data/prefs.json"
echo "$prefs" >"$work/headless/prefs.json"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
start=\$(date +%s.%N)
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0 "$game" --frames $frames \
  --level "$repo/assets/levels/1-1.tmj" --data-dir "$work/data" --trace "$work/window.jsonl" \
  --trace-fields run,player,assist
end=\$(date +%s.%N)
echo "\$start \$end" >"$work/times"
SESSION
run_on_screen "$work/session.sh"
run_game --headless --frames "$frames" --level "$repo/assets/levels/1-1.tmj" \
  --data-dir "$work/headless" --trace "$work/headless.jsonl" --trace-fields run,player,assist

python3 - "$work/window.jsonl" "$work/headless.jsonl" "$work/times" "$frames" <<'PY'
import sys

import trace
window = trace.read(sys.argv[1])
headless = trace.read(sys.argv[2])
start, end = map(float, open(sys.argv[3]).read().split())
frames = int(sys.argv[4])
if len(window) != frames or len(headless) != frames:
    sys.exit(f"{len(window)} and {len(headless)} frames traced, expected {frames}")
scales = {row["assist"]["clockScale"] for row in window}
if scales != {0.6}:
    sys.exit(f"the level's clock scale was {sorted(scales)}, expected 0.6 throughout")
wall = end - start
print(f"{frames} steps at 60 % in {wall:.2f} s of real time")
# 360 steps at 36 a second are 10 s; at full speed they would take 6 s (start-up adds to both).
if wall < frames / 36 * 0.97:
    sys.exit(f"{frames} steps took {wall:.2f} s: the game did not slow to 60 %")
for i, (w, h) in enumerate(zip(window, headless)):
    if w["run"] != h["run"] or w.get("player") != h.get("player"):
        sys.exit(f"frame {i}: the window's run at 60 % differs from the headless run")
PY

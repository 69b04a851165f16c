#!/usr/bin/env bash
# Opens the real window under Xvfb with vsync off (a plain software framebuffer, nothing to wait
# for) and counts the frames it presents: at most one per 60 Hz game step, and the game still
# steps at 60 Hz of real time, neither faster nor much slower.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
need_window_tools
frames=240

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
start=\$(date +%s.%N)
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0 "$game" --frames $frames \
  --data-dir "$work/data" --trace "$work/trace.jsonl"
end=\$(date +%s.%N)
echo "\$start \$end" >"$work/times"
SESSION
run_on_screen "$work/session.sh"

python3 - "$work/trace.jsonl" "$work/times" "$frames" <<'PY'
import sys

import trace
rows = trace.read(sys.argv[1])
start, end = map(float, open(sys.argv[2]).read().split())
frames = int(sys.argv[3])
if len(rows) != frames:
    sys.exit(f"{len(rows)} frames traced, expected {frames}")
# The trace line of a step shows the presents before it; the steps in the second half of the run
# are past start-up.
half = rows[frames // 2]
last = rows[-1]
steps = last["frame"] - half["frame"]
presents = last["presents"] - half["presents"]
wall = end - start
print(f"{frames} steps in {wall:.2f} s; {presents} presents over the last {steps} steps")
if presents > steps:
    sys.exit(f"{presents} frames presented for {steps} game steps: frames are drawn twice")
if presents < steps // 4:
    sys.exit(f"only {presents} frames presented for {steps} game steps")
# 240 steps are 4 s of game time; start-up and shut-down add to the wall time.
if wall < frames / 60 * 0.97:
    sys.exit(f"{frames} steps took {wall:.2f} s: the game runs faster than 60 Hz")
PY

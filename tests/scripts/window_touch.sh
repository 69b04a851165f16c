#!/usr/bin/env bash
# The mouse as a finger in the real window: under Xvfb, presses the on-screen right button of the
# player's test level with the mouse, holds it, taps the jump button, and reads the trace: the
# player runs right and jumps. The points are fractions of the window, so a window scaled to
# another size still hits the buttons (the canvas is 854 x 480; right button at 180 x 420, jump
# at 674 x 420, y down).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
need_window_tools

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --level "$repo/assets/levels/PlayerTest.tmj" \
  --frames 420 --data-dir "$work/data" --trace "$work/trace.jsonl" 2>"$work/err" &
pid=\$!
. "$tests/support/window.sh"
wait_for_window 100
if [ -n "\$win" ]; then
  eval "\$(xdotool getwindowgeometry --shell "\$win")"
  at() { xdotool mousemove --window "\$win" \$((WIDTH * \$1 / 854)) \$((HEIGHT * \$2 / 480)); }
  wait_for_frames "$work/trace.jsonl" 60
  at 180 420; xdotool mousedown 1
  sleep 1.2
  # A second finger is not possible with one mouse: let go, then tap jump and hold right again.
  xdotool mouseup 1
  at 674 420; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  sleep 1.5
  echo "\$WIDTH \$HEIGHT" >"$work/size"
fi
wait \$pid
SESSION
run_on_screen "$work/session.sh"

fail() { echo "window_touch: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
[ -f "$work/size" ] || fail "the game window never appeared"
[ -s "$work/trace.jsonl" ] || fail "no trace was written"
python3 - "$work/trace.jsonl" "$(cat "$work/size")" <<'PY' || { [ -f "$work/err" ] && cat "$work/err"; exit 1; }
import sys

import trace

rows = [r for r in trace.read(sys.argv[1]) if r.get("player")]
size = sys.argv[2]
if not rows:
    trace.fail("window_touch", "no frame shows the player")
held = sum(1 for r in rows if r["run"]["controls"]["dirRight"])
if held < 20:
    trace.fail("window_touch", f"the right button was held for {held} frames (window {size})")
x0, y0 = trace.player_position(rows[0])
xmax = max(trace.player_position(r)[0] for r in rows)
ymax = max(trace.player_position(r)[1] for r in rows)
if not xmax - x0 > 0.5:
    trace.fail("window_touch", f"the right button moved the player only from {x0} to {xmax}")
if not ymax - y0 > 0.25:
    trace.fail("window_touch", f"the jump button did not jump (highest {ymax} from {y0})")
print(f"window touch test passed (right held {held} frames, x {x0} -> {xmax}, apex {ymax})")
PY

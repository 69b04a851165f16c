#!/usr/bin/env bash
# The keyboard alone in the real window: under Xvfb, walks the main menu to the settings, opens
# the controls page, binds jump to J, leaves by Escape, starts a new game and plays level 1-1
# holding Right and pressing J. The trace shows the focus moving, the binding, and the hero
# jumping (Space is never pressed in play).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
need_window_tools

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --frames 1200 --data-dir "$work/data" \
  --trace "$work/trace.jsonl" --trace-fields default,settings 2>"$work/err" &
pid=\$!
. "$tests/support/window.sh"
wait_for_window 100
if [ -n "\$win" ]; then
  wait_for_frames "$work/trace.jsonl" 170   # the title slides in, the buttons come (frame 125)
  key Down; key Down; key Return  # new game, settings
  sleep 0.5
  key Down; key Right; key Return  # the first tab, controls
  key Down; key Down; key Down; key Return  # left, right, jump: its key
  key j
  key Escape                    # nothing of the layout changed: straight to the menu
  sleep 1
  key Down; key Return          # new game
  wait_for_scene "$work/trace.jsonl" 1-1     # the intro
  xdotool keydown --window "\$win" Right
  sleep 1
  key j
  sleep 1
  xdotool keyup --window "\$win" Right
  echo done >"$work/done"
fi
wait \$pid
SESSION
run_on_screen "$work/session.sh"

fail() { echo "window_remap: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
[ -f "$work/done" ] || fail "the game window never appeared"
[ -s "$work/trace.jsonl" ] || fail "no trace was written"
python3 - "$work/trace.jsonl" <<'PY'
import sys

import trace
rows = trace.read(sys.argv[1])
def fail(m):
    sys.exit("window_remap: " + m)
focus = [r["settings"].get("focus") for r in rows if r["scene"] == "Settings"]
if not focus:
    fail("the settings never opened; scenes: %s" % sorted({r["scene"] for r in rows}))
if "Key" not in focus:
    fail("the focus never reached a key slot: %s" % sorted({f for f in focus if f}))
jump = rows[-1]["settings"]["bindings"]["Jump"]
if jump[0] != "J":
    fail("jump is bound to %s, not J" % jump)
play = [r for r in rows if r["scene"] == "1-1" and "player" in r]
if not play:
    fail("level 1-1 never played; scenes: %s" % sorted({r["scene"] for r in rows}))
ys = [r["player"]["position"][1] for r in play]
xs = [r["player"]["position"][0] for r in play]
if max(xs) - xs[0] < 0.5:
    fail("the hero did not walk right (x %.2f -> %.2f)" % (xs[0], max(xs)))
rise = max(r["run"]["velocity"][1] for r in play)
if rise <= 1:
    fail("J did not jump (highest upward speed %.2f)" % rise)
print("window remap test passed: jump on %s, walked %.2f, jumped at %.2f/s" % (jump, max(xs) - xs[0], rise))
PY

#!/usr/bin/env bash
# Opens the real game window under Xvfb, presses keys in it and checks the screenshot shows a
# frame (a blank or failed frame compresses to almost nothing).
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
need_window_tools

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --scene Sandbox --frames 240 \
  --data-dir "$work/data" --screenshot "$work/shot.png" --record "$work/keys.txt" &
pid=\$!
. "$tests/support/window.sh"
wait_for_window 50
if [ -n "\$win" ]; then
  xdotool keydown --window "\$win" Right; sleep 0.5; xdotool keyup --window "\$win" Right
  xdotool key --window "\$win" space
fi
wait \$pid
SESSION
run_on_screen "$work/session.sh"

[ -f "$work/shot.png" ] || { echo "no screenshot was written"; exit 1; }
size=$(stat -c %s "$work/shot.png")
head -c 8 "$work/shot.png" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "screenshot is not a PNG"; exit 1; }
[ "$size" -gt 4000 ] || { echo "screenshot looks blank ($size bytes)"; exit 1; }
grep -q "down Right" "$work/keys.txt" || { echo "the window did not receive the keys:"; cat "$work/keys.txt"; exit 1; }
echo "window smoke test passed ($size byte screenshot)"

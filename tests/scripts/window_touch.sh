#!/usr/bin/env bash
# The mouse as a finger in the real window: under Xvfb, presses the on-screen right button of the
# player's test level with the mouse, holds it, taps the jump button, and reads the trace: the
# player runs right and jumps. The points are fractions of the window, so a window scaled to
# another size still hits the buttons (the canvas is 854 x 480; right button at 180 x 420, jump
# at 674 x 420, y down).
set -euo pipefail
game=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/deps.sh installs it)"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/deps.sh installs it)"; exit 1; }

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --level "$repo/assets/levels/PlayerTest.tmj" \
  --frames 420 --data-dir "$work/data" --trace "$work/trace.jsonl" 2>"$work/err" &
pid=\$!
for _ in \$(seq 100); do
  win=\$(xdotool search --name Tidelark 2>/dev/null | head -n1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
if [ -n "\${win:-}" ]; then
  xdotool windowactivate --sync "\$win" 2>/dev/null || true
  eval "\$(xdotool getwindowgeometry --shell "\$win")"
  at() { xdotool mousemove --window "\$win" \$((WIDTH * \$1 / 854)) \$((HEIGHT * \$2 / 480)); }
  sleep 1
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
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$work/session.sh"

fail() { echo "window_touch: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
[ -f "$work/size" ] || fail "the game window never appeared"
[ -s "$work/trace.jsonl" ] || fail "no trace was written"
# Per frame: dirRight, x, y, below.
awk '{
  r = index($0, "\"dirRight\":true") ? 1 : 0
  pl = substr($0, index($0, "\"player\":"))  # the player position, not that of an enemy
  match(pl, /"position":\[[^]]*\]/); split(substr(pl, RSTART + 12, RLENGTH - 13), xy, ",")
  b = index($0, "\"below\":true") ? 1 : 0
  print r, xy[1], xy[2], b }' "$work/trace.jsonl" >"$work/frames.txt"
held=$(awk '$1 == 1 { n++ } END { print n + 0 }' "$work/frames.txt")
[ "$held" -ge 20 ] || fail "the right button was held for $held frames (window $(cat "$work/size"))"
read -r x0 y0 <<<"$(awk 'NR == 1 { print $2, $3 }' "$work/frames.txt")"
xmax=$(awk 'NR == 1 || $2 > m { m = $2 } END { print m }' "$work/frames.txt")
ymax=$(awk 'NR == 1 || $3 > m { m = $3 } END { print m }' "$work/frames.txt")
awk -v a="$x0" -v b="$xmax" 'BEGIN { exit !(b - a > 0.5) }' ||
  fail "the right button moved the player only from $x0 to $xmax"
awk -v a="$y0" -v b="$ymax" 'BEGIN { exit !(b - a > 0.25) }' ||
  fail "the jump button did not jump (highest $ymax from $y0)"
echo "window touch test passed (right held $held frames, x $x0 -> $xmax, apex $ymax)"

#!/usr/bin/env bash
# Opens the real game window under Xvfb, presses keys in it and checks the screenshot shows a
# frame (a blank or failed frame compresses to almost nothing).
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/deps.sh installs it)"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/deps.sh installs it)"; exit 1; }

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -eu
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --scene Sandbox --frames 240 \
  --data-dir "$work/data" --screenshot "$work/shot.png" --record "$work/keys.txt" &
pid=\$!
for _ in \$(seq 50); do
  win=\$(xdotool search --name Tidelark 2>/dev/null | head -n1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
if [ -n "\${win:-}" ]; then
  xdotool windowactivate --sync "\$win" 2>/dev/null || true
  xdotool keydown --window "\$win" Right; sleep 0.5; xdotool keyup --window "\$win" Right
  xdotool key --window "\$win" space
fi
wait \$pid
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$work/session.sh"

[ -f "$work/shot.png" ] || { echo "no screenshot was written"; exit 1; }
size=$(stat -c %s "$work/shot.png")
head -c 8 "$work/shot.png" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "screenshot is not a PNG"; exit 1; }
[ "$size" -gt 4000 ] || { echo "screenshot looks blank ($size bytes)"; exit 1; }
grep -q "down Right" "$work/keys.txt" || { echo "the window did not receive the keys:"; cat "$work/keys.txt"; exit 1; }
echo "window smoke test passed ($size byte screenshot)"

#!/usr/bin/env bash
# Records a replay through the real game window: starts the game under Xvfb with --record, then
# plays an input script into the window with xdotool in real time (keys and mouse clicks at the
# frames the script names, 60 frames a second). The recording is what the window really got.
#   tools/replays/record_in_window.sh build/debug/tidelark SCRIPT.txt OUT.txt [game arguments...]
# Needs xvfb-run, xdotool and bc (apt-get install xvfb xdotool bc).
set -euo pipefail
game=$(realpath "$1")
script=$(realpath "$2")
out=$(realpath -m "$3")
shift 3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
inner=$(mktemp)
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
set -u
game=$1; script=$2; out=$3; data=$4; shift 4
SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" --record "$out" "$@" &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name Tidelark 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "the game window did not appear" >&2; kill $pid; exit 1; }
start=$(date +%s.%N)
key() { case "$1" in Space) echo space ;; F) echo f ;; Escape) echo Escape ;; *) echo "$1" ;; esac; }
while read -r frame a b c d e; do
  [[ -z "$frame" || "$frame" == \#* ]] && continue
  wait=$(echo "$start + $frame / 60 - $(date +%s.%N)" | bc -l)
  if (( $(echo "$wait > 0" | bc -l) )); then sleep "$wait"; fi
  case "$a" in
    down) xdotool keydown --window "$win" "$(key "$b")" ;;
    up) xdotool keyup --window "$win" "$(key "$b")" ;;
    touch) if [ "$b" = down ]; then xdotool mousemove --window "$win" "$d" "$e" mousedown 1
           else xdotool mouseup 1; fi ;;
    end) break ;;
  esac
done <"$script"
sleep 0.5
kill -INT $pid 2>/dev/null || true  # SDL turns it into a quit, so the recording is finished
wait $pid 2>/dev/null || true
INNER
chmod +x "$inner"
xvfb-run -a -s "-screen 0 1280x720x24" "$inner" "$game" "$script" "$out" "$data" "$@"
rm -f "$inner"
echo "recorded $(grep -vc '^#' "$out") input lines into $out"

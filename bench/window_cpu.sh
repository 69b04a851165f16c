#!/usr/bin/env bash
# CPU of a level in a real window, Tidelark beside the peer (Debian's supertux2), per renderer mode.
# Both run in one Xvfb at the same window size, pinned to the same cores, in alternating pairs
# (which of the two goes first alternates too); each run's CPU time (all threads, from
# /proc/PID/stat) and the frames it shows are read over MEASURED seconds after WARMUP seconds,
# and the medians are printed.
#
#   bench/window_cpu.sh [BUILD_DIR]        (default build/release)
#   MODES="software opengl" PAIRS=5 MEASURED=8 WARMUP=4 CORES=12-14 bench/window_cpu.sh
#
# Modes (SDL's render driver, and the peer's --renderer):
#   software  SDL's software renderer into the window's framebuffer (XShm), no OpenGL at all;
#             the peer's SDL renderer on the same driver
#   softgl    SDL_RENDER_DRIVER=software alone: SDL's software renderer, its frames shown as SDL
#             chooses (through an OpenGL texture unless the program asks for the framebuffer)
#   opengl    SDL's default renderer (OpenGL on Linux); the peer's own OpenGL renderer
#   sdlgl     SDL's default renderer for both (the peer's SDL renderer on SDL's OpenGL driver)
#   gles2     SDL's OpenGL ES 2 renderer (what phones use); the peer's SDL renderer on it
# GAME_BEFORE=path/to/another/tidelark adds a third program to each round, to compare two builds
# under the same load. A build is run on its own source tree's level and replay: REPO_GAME and
# REPO_BEFORE name those trees when they are not this one. PREFS='{"float": {}, "int":
# {"assistSpeed": 60}, "string": {}}' starts the game with those preferences (a slower game).
# Under Xvfb "OpenGL" is Mesa's llvmpipe: the GPU's work is done on the CPU and counted.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
game=$build/tidelark
peer=${PEER:-/usr/games/supertux2}
peer_level=${PEER_LEVEL:-/usr/share/games/supertux2/levels/world1/welcome_antarctica.stl}
modes=${MODES:-software softgl opengl sdlgl gles2}
pairs=${PAIRS:-5}
seconds=${MEASURED:-8}
warmup=${WARMUP:-4}
cores=${CORES:-12-14}
size=${SIZE:-1708x960}
level=${LEVEL:-1-1}
[[ -x "$game" ]] || { echo "no game at $game (cmake --build --preset release)" >&2; exit 2; }
[[ -x "$peer" ]] || { echo "no peer at $peer (apt-get install supertux)" >&2; exit 2; }
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# Frames shown: a preloaded counter of SDL_RenderPresent and SDL_GL_SwapWindow calls (the peer's
# OpenGL renderer swaps itself), read at the start and the end of the measured part.
cat >"$work/frames.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
static unsigned long shown;
static void count(void) {
  static const char* path;
  if (!path) path = getenv("FRAME_COUNT_FILE");
  if (path && (++shown % 10) == 0) {
    FILE* f = fopen(path, "w");
    if (f) { fprintf(f, "%lu\n", shown); fclose(f); }
  }
}
void SDL_RenderPresent(void* r) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(r);
  count();
}
void SDL_GL_SwapWindow(void* w) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(w);
  count();
}
C
cc -shared -fPIC -O2 -o "$work/frames.so" "$work/frames.c" -ldl

# Xvfb picks a free display itself and says which.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
display=:$(cat "$work/display")
export DISPLAY=$display SDL_AUDIODRIVER=dummy

mode_env() {  # the environment of a mode, for both programs
  case $1 in
    software) echo "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0" ;;
    softgl) echo "SDL_RENDER_DRIVER=software" ;;
    opengl | sdlgl) ;; # SDL's own choice: naming the driver would also switch its batching off
    gles2) echo "SDL_RENDER_DRIVER=opengles2" ;;
  esac
}
peer_renderer() { [[ $1 == opengl ]] && echo opengl || echo sdl; }

ticks() {
  [[ -r "/proc/$1/stat" ]] || { echo "the program ended early; its output:" >&2; cat "$work"/*.log >&2; exit 1; }
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# Runs one program for warmup + measured seconds and prints its CPU over the measured part, in % of a core.
measure() {
  local who=$1 mode=$2
  local -a cmd
  if [[ $who == ours || $who == before ]]; then
    local bin=$game r=${REPO_GAME:-$repo}
    [[ $who == before ]] && bin=$GAME_BEFORE r=${REPO_BEFORE:-$repo}
    rm -rf "$work/data"
    mkdir -p "$work/data"
    if [[ -n "${PREFS:-}" ]]; then echo "$PREFS" >"$work/data/prefs.json"; fi
    cmd=("$bin" --level "$r/assets/levels/$level.tmj" --input "$r/tests/data/levels/$level.txt"
      --data-dir "$work/data")
  else
    rm -rf "$work/peer"
    mkdir -p "$work/peer"
    cmd=(env SUPERTUX2_USER_DIR="$work/peer" "$peer" -w -g "$size" --renderer "$(peer_renderer "$mode")"
      --disable-sound --disable-music "$peer_level")
  fi
  rm -f "$work/frames"
  # shellcheck disable=SC2046
  env $(mode_env "$mode") LD_PRELOAD="$work/frames.so" FRAME_COUNT_FILE="$work/frames" taskset -c "$cores" "${cmd[@]}" >"$work/$who.log" 2>&1 &
  local pid=$!
  if [[ $who != peer ]]; then
    # The window opens at the size the screen suggests: set it to the compared size.
    sleep 1
    local wid
    wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    [[ -n "$wid" ]] && xdotool windowsize "$wid" "${size%x*}" "${size#*x}" 2>/dev/null || true
    sleep $((warmup - 1))
  else
    # The peer opens its level with a title card that waits for a key.
    sleep 2
    local wid
    wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    if [[ -n "$wid" ]]; then
      xdotool windowfocus "$wid" 2>/dev/null || true
      xdotool keydown Return && sleep 0.2 && xdotool keyup Return
    fi
    sleep $((warmup - 2))
  fi
  # env and taskset exec the program, so the pid is the program's own.
  local a b fa fb
  a=$(ticks "$pid")
  fa=$(cat "$work/frames" 2>/dev/null || echo 0)
  sleep "$seconds"
  b=$(ticks "$pid")
  fb=$(cat "$work/frames" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local hz
  hz=$(getconf CLK_TCK)
  awk -v a="$a" -v b="$b" -v s="$seconds" -v hz="$hz" 'BEGIN{printf "%.1f\n", (b - a) * 100 / hz / s}'
  awk -v f=$((fb - fa)) -v s="$seconds" 'BEGIN{printf "%.0f\n", f / s}' >>"$work/$who.fps"
}

median() { sort -n | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

echo "window $size, cores $cores, $pairs pairs of $seconds s after $warmup s; load $(cut -d' ' -f1-3 /proc/loadavg)"
who=(ours peer)
[[ -n "${GAME_BEFORE:-}" ]] && who=(before ours peer)
ratio() { awk -v o="$1" -v p="$2" 'BEGIN{printf "%.2f", (p > 0 ? o / p : 0)}'; }
for mode in $modes; do
  for w in "${who[@]}"; do : >"$work/$w.txt" && : >"$work/$w.fps"; done
  for ((i = 0; i < pairs; ++i)); do
    # Each round starts with the next program, so none always runs first.
    for ((k = 0; k < ${#who[@]}; ++k)); do
      w=${who[$(((i + k) % ${#who[@]}))]}
      measure "$w" "$mode" >>"$work/$w.txt"
    done
  done
  p=$(median <"$work/peer.txt")
  line="$mode: peer $p% ($(paste -sd' ' "$work/peer.txt"); $(median <"$work/peer.fps") frames/s)"
  for w in "${who[@]}"; do
    [[ $w == peer ]] && continue
    o=$(median <"$work/$w.txt")
    line="$line; $w $o% ($(paste -sd' ' "$work/$w.txt"); $(median <"$work/$w.fps") frames/s), ratio $(ratio "$o" "$p")"
  done
  echo "$line"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

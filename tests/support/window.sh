# shellcheck shell=bash
# Helpers for a session script that drives the game's real window under Xvfb (sourced by the
# session, which runs inside xvfb-run; see run_on_screen in prelude.sh).

# wait_for_window [TENTHS]: waits up to TENTHS tenths of a second (10 s by default) for the game's
# window; sets $win to its id, or leaves it empty when none came.
wait_for_window() {
  win=
  for _ in $(seq "${1:-100}"); do
    win=$(xdotool search --name Tidelark 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -n "$win" ]; then
    xdotool windowactivate --sync "$win" 2>/dev/null || true
  fi
}

# key NAME: one press of a key in the game's window, held long enough for a frame to see it.
key() {
  xdotool keydown --window "$win" "$1"
  sleep 0.12
  xdotool keyup --window "$win" "$1"
  sleep 0.25
}

# wait_for_frames FILE N [TENTHS]: waits until the trace FILE holds at least N frames, up to
# TENTHS tenths of a second (60 s by default). Fixed sleeps are not enough on a loaded machine,
# where the game may run well behind the wall clock; the trace says how far it really is.
wait_for_frames() {
  for _ in $(seq "${3:-600}"); do
    [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 0
}

# wait_for_scene FILE SCENE [TENTHS]: waits until the trace FILE shows SCENE, then a little more
# for the scene's first frames to run.
wait_for_scene() {
  for _ in $(seq "${3:-600}"); do
    [ -f "$1" ] && grep -q "\"scene\":\"$2\"" "$1" && break
    sleep 0.1
  done
  sleep 0.5
}

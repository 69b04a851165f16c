# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# The set-up every script under tests/scripts shares. Each one starts with
#   # shellcheck source=SCRIPTDIR/../support/prelude.sh
#   source "$(dirname "$0")/../support/prelude.sh" "$@"
# and then has: strict mode; $game and $build, CTest's two arguments (the game binary and the
# build folder); $tests and $repo, the tests' and the repository's folders; $work, a scratch folder
# removed at exit; SDL with no window and no sound device (a script that wants either sets its
# own); and python3 finding tests/support/trace.py, the one reader of the frame trace.
set -euo pipefail
game=${1:-}
build=${2:-}
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repo=$(cd "$tests/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export PYTHONPATH="$tests/support${PYTHONPATH:+:$PYTHONPATH}"

# run_game ARGS...: runs the game, its error output kept in $work/err; a failed run ends the
# script, showing that output.
run_game() {
  local rc=0
  "$game" "$@" 2>"$work/err" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "the game failed (exit $rc):"
    cat "$work/err"
    exit 1
  fi
}

# run_game_quietly ARGS...: as run_game, and the game must log nothing (a test level with a fault
# in its data logs it).
run_game_quietly() {
  run_game "$@"
  if [ -s "$work/err" ]; then
    echo "the level logged errors:"
    cat "$work/err"
    exit 1
  fi
}

# replay_frames FILE: the frame an input file ends at (its "end" line).
replay_frames() {
  awk '$2 == "end" {print $1}' "$1"
}

# For the scripts that open a real window: the tools they need, and a virtual screen to run a
# session script on. The session sources tests/support/window.sh for its own helpers.
need_window_tools() {
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/deps.sh installs it)"; exit 1; }
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/deps.sh installs it)"; exit 1; }
}
run_on_screen() {
  xvfb-run -a -s "-screen 0 1280x720x24" bash "$1"
}

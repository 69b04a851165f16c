#!/usr/bin/env bash
# How a run ends when the system ends it. Plays the recorded new game past the exit of 1-1 (which
# stores "vitalityCount" in the preferences) and then:
# - kills the game with SIGKILL at a few moments after the tally has started, as a phone ends a
#   backgrounded app: prefs.json must hold the value every time, whole;
# - stops it with SIGTERM: the game ends at the end of a frame with status 143 and a complete trace.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
replay="$tests/data/flow/new_game_to_1-2.txt"

# Starts a run that goes on well past the replay and waits until its trace reaches the tally.
start_run() {
  local dir=$1
  "$game" --headless --frames 10000000 --data-dir "$dir/data" --input "$replay" \
    --trace "$dir/trace.jsonl" 2>"$dir/err" &
  pid=$!
  for _ in $(seq 600); do
    grep -q '"scene":"EndScene"' "$dir/trace.jsonl" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the game ended early:"; cat "$dir/err"; exit 1; }
    sleep 0.05
  done
  echo "the run never reached the tally"
  kill -9 "$pid"
  exit 1
}

for delay in 0 0.05 0.3 1.2; do
  dir="$work/kill-$delay"
  mkdir -p "$dir"
  start_run "$dir"
  sleep "$delay"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  python3 - "$dir/data/prefs.json" "$delay" <<'PY'
import json, sys
path, delay = sys.argv[1], sys.argv[2]
try:
    prefs = json.load(open(path))
except (OSError, ValueError) as e:
    sys.exit(f"killed {delay} s into the tally: prefs.json is missing or broken ({e})")
if "vitalityCount" not in prefs.get("int", {}):
    sys.exit(f"killed {delay} s into the tally: prefs.json lacks vitalityCount: {prefs}")
PY
done

dir="$work/term"
mkdir -p "$dir"
start_run "$dir"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 143 ] || { echo "SIGTERM: exit status $status, expected 143"; cat "$dir/err"; exit 1; }
grep -q "Stopped by signal 15" "$dir/err" || { echo "SIGTERM: no stop message"; cat "$dir/err"; exit 1; }
python3 - "$dir/trace.jsonl" <<'PY'
import sys

import trace
if not open(sys.argv[1]).read().endswith("\n"):
    sys.exit("the trace ends in the middle of a line")
rows = trace.read(sys.argv[1])
if [r["frame"] for r in rows] != list(range(len(rows))):
    sys.exit("the trace skips frames")
PY
echo "killed and stopped runs keep their preferences"

#!/usr/bin/env bash
# The records file in play: the recorded new game clears 1-1, which keeps its time and score in
# records.txt; a run slower than the best kept keeps the file as it was and the tally says so; a
# game killed while the clear writes a new best leaves the old file or the new one, whole.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
replay="$tests/data/flow/new_game_to_1-2.txt"
frames=9700  # into the intro of 1-2, past the tally of 1-1

run() {
  local dir=$1
  run_game --headless --frames "$frames" --data-dir "$dir/data" --input "$replay" \
    --trace "$dir/trace.jsonl" --trace-fields records,ui
}
# check DIR PYTHON: the last trace line's "records" group as `last`, every tally text as `texts`,
# every text of the first stage card (1-1's) as `card`.
check() {
  python3 - "$1/trace.jsonl" "$2" <<'PY'
import sys

import trace
rows = trace.read(sys.argv[1])
last = rows[-1]["records"]["lastClear"]
texts = {t["text"] for r in rows if r.get("scene") == "EndScene" for t in r["ui"]["texts"]}
card = {t["text"] for r in rows[:400] if r.get("scene") == "SceneLoader" for t in r["ui"]["texts"]}
exec(sys.argv[2])
PY
}

first="$work/first"
run "$first"
line=$(sed -n 2p "$first/data/records.txt")
read -r level best score <<<"$line"
if [ "$level" != "1-1" ] || [ "$best" -le 0 ] || [ "$score" -le 0 ]; then
  echo "no record of 1-1 after its clear:"
  cat "$first/data/records.txt"
  exit 1
fi
check "$first" "
assert last['counted'] and last['newTime'] and last['run']['frames'] == $best, last
assert card and not any(t.startswith('BEST') for t in card), card
assert 'TIME ' + str($best * 100 // 60 // 100) in ' '.join(texts) and any('NEW RECORD' in t for t in texts), texts
"

# A best 100 frames faster and one point richer than this replay's clear.
slower="$work/slower"
mkdir -p "$slower/data"
printf 'tidelark records 1\n1-1 %d %d\n' $((best - 100)) $((score + 1)) >"$slower/data/records.txt"
cp "$slower/data/records.txt" "$work/kept.txt"
run "$slower"
cmp -s "$work/kept.txt" "$slower/data/records.txt" ||
  { echo "a slower clear changed the records:"; cat "$slower/data/records.txt"; exit 1; }
check "$slower" "
assert last['counted'] and not last['newTime'] and not last['newScore'], last
assert last['run']['frames'] == $best, 'the same replay timed differently: %s' % last
assert not any('NEW RECORD' in t for t in texts) and any('BEST' in t for t in texts), texts
want = 'BEST %.2f   %d' % (($best - 100) / 60, $score + 1)
assert want in card, (want, card)
"

# Killed around the write of a new best: the file is the old one or the new one.
old=$(printf 'tidelark records 1\n1-1 %d %d\n' $((best + 1000)) $((score - 1)))
new=$(printf 'tidelark records 1\n%s' "$line")
for delay in 0 0.002 0.01 0.05; do
  dir="$work/kill-$delay"
  mkdir -p "$dir/data"
  printf '%s\n' "$old" >"$dir/data/records.txt"
  "$game" --headless --frames 10000000 --data-dir "$dir/data" --input "$replay" \
    --trace "$dir/trace.jsonl" --trace-fields records 2>"$dir/err" &
  pid=$!
  for _ in $(seq 2000); do
    grep -q '"attempt":{"frames":85[0-9][0-9]' "$dir/trace.jsonl" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "the game ended early:"; cat "$dir/err"; exit 1; }
    sleep 0.002
  done
  sleep "$delay"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  got=$(cat "$dir/data/records.txt")
  [ "$got" = "$old" ] || [ "$got" = "$new" ] ||
    { echo "killed $delay s before the clear: records.txt is neither file:"; echo "$got"; exit 1; }
done
echo "records kept: 1-1 in $best frames, $score points"

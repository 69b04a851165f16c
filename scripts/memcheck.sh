#!/usr/bin/env bash
# Plays every committed level replay and the flow replay headless under valgrind's memcheck and
# fails on any invalid read or write, or any jump or system call that depends on memory never
# written. Fresh heap memory is filled with a pattern, so a value read before it was written also
# shows as a trace that differs from the plain game's: each trace is compared, byte for byte, with
# the same replay played without valgrind.
#   scripts/memcheck.sh [--whole] [GAME]
# GAME defaults to build/release/tidelark (built if missing). --whole also plays the whole-game
# stream, menu to outro (its trace on the default groups). JOBS=N plays N at once (default: every
# core). Installs valgrind where missing (root or sudo on Debian 12).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
whole=0
if [[ ${1:-} == --whole ]]; then
  whole=1
  shift
fi
game=${1:-$repo/build/release/tidelark}
jobs=${JOBS:-$(nproc)}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if ! command -v valgrind >/dev/null; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends valgrind
fi
if [[ ! -x $game ]]; then
  (cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release -j "$jobs" --target tidelark)
fi
game=$(realpath "$game")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: NAME WHO (plain|memcheck) REPLAY [LEVEL|-] [FIELDS]. Each level starts from the save a
# player holds on reaching it; without a level the run starts at the main menu with no save.
play() {
  local name=$1 who=$2 replay=$3 level=${4:-} fields=${5:-all} frames args=() run=("$game")
  [[ $level == - ]] && level=""
  frames=$(awk '$2 == "end" {print $1}' "$replay")
  frames=$((${frames:-15000} + 700)) # the tally, the intro and the next scene
  local data="$work/$name.$who.d"
  if [[ -n $level ]]; then
    python3 "$repo/tools/levelgen/save_file.py" "$data" "$level"
    args=(--level "$repo/assets/levels/$level.tmj")
  fi
  if [[ $who == memcheck ]]; then
    run=(valgrind --tool=memcheck --track-origins=yes --malloc-fill=0x5a --free-fill=0xa5
      --error-exitcode=99 --num-callers=30 --suppressions="$repo/scripts/memcheck.supp"
      --gen-suppressions=all --log-file="$work/$name.valgrind" "$game")
  fi
  "${run[@]}" --headless --frames "$frames" "${args[@]}" --data-dir "$data" --input "$replay" \
    --trace "$work/$name.$who.jsonl" --trace-fields "$fields" >/dev/null 2>"$work/$name.$who.err" ||
    echo "$?" >"$work/$name.$who.failed"
}
export -f play
export game repo work

runs=()
for replay in "$repo"/tests/data/levels/*.txt; do
  level=$(basename "$replay" .txt)
  runs+=("$level memcheck $replay $level" "$level plain $replay $level")
done
runs+=("flow memcheck $repo/tests/data/flow/new_game_to_1-2.txt"
  "flow plain $repo/tests/data/flow/new_game_to_1-2.txt")
if ((whole)); then
  runs+=("wholegame memcheck $repo/tests/data/wholegame/game.txt - default"
    "wholegame plain $repo/tests/data/wholegame/game.txt - default")
fi
start=$SECONDS
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 bash -c 'play "$@"' _

status=0
for run in "${runs[@]}"; do
  read -r name who _ <<<"$run"
  [[ $who == memcheck ]] || continue
  a="$work/$name.plain.jsonl" b="$work/$name.memcheck.jsonl"
  if [[ -f $work/$name.memcheck.failed ]]; then
    status=1
    if [[ $(cat "$work/$name.memcheck.failed") == 99 ]]; then
      echo "$name: memcheck found errors:"
      grep -v '^==[0-9]*== *$' "$work/$name.valgrind" | head -n 80
    else
      echo "$name: the game failed under valgrind:"
      tail -n 20 "$work/$name.memcheck.err" "$work/$name.valgrind"
    fi
  elif [[ -f $work/$name.plain.failed ]]; then
    status=1
    echo "$name: the game failed:"
    tail -n 20 "$work/$name.plain.err"
  elif ! cmp -s "$a" "$b"; then
    status=1
    echo "$name: no memcheck errors, but the trace differs from the plain game's:"
    cmp "$a" "$b" || true
  else
    echo "$name: $(wc -l <"$a") frames, no memcheck errors, trace identical"
  fi
done
# CPU time of every run, valgrind's and the plain game's, from the shell's own accounting.
times >"$work/times"
cpu=$(tail -n 1 "$work/times" | awk '{gsub(/[ms]/, " "); print int($1 * 60 + $2 + $3 * 60 + $4)}')
echo "memcheck: $((SECONDS - start)) s with $jobs jobs, $cpu CPU-seconds"
exit $status

#!/usr/bin/env bash
# Plays every committed level replay, the flow replay and the whole-game stream with a native game
# and with a game cross-built for ARM (run through qemu-user), and checks that both write the same
# trace, byte for byte, with every trace group on (the whole game: the default groups). Each level
# starts from the save a player holds on reaching it.
#   scripts/cross-replays.sh NATIVE_GAME CROSS_GAME QEMU SYSROOT [JOBS]
# for example: scripts/cross-replays.sh build/release/tidelark build/arm64/tidelark \
#                qemu-aarch64 /opt/tidelark/sysroot-aarch64
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 NATIVE_GAME CROSS_GAME QEMU SYSROOT [JOBS]" >&2; exit 2; }
native=$(realpath "$1")
cross=$(realpath "$2")
qemu=$3
sysroot=$4
jobs=${5:-$(nproc)}
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for f in "$native" "$cross"; do [ -x "$f" ] || { echo "no game at $f" >&2; exit 2; }; done
command -v "$qemu" >/dev/null || { echo "no $qemu (Debian: qemu-user)" >&2; exit 2; }
[ -d "$sysroot/usr/lib" ] || { echo "no sysroot at $sysroot" >&2; exit 2; }

# A new game's save that names the level (stage, level, two spare lives), as the game writes it.
seed_save() {
  python3 "$repo/tools/levelgen/save_file.py" "$1" "$2"
}

# One run: NAME WHO (native|cross) REPLAY [LEVEL|-] [FIELDS]; the trace goes to
# $work/NAME.WHO.jsonl. Without a level the run starts at the main menu with no save.
play() {
  local name=$1 who=$2 replay=$3 level=${4:-} fields=${5:-all} frames args=()
  [ "$level" = - ] && level=""
  frames=$(awk '$2 == "end" {print $1}' "$replay")
  frames=$((${frames:-15000} + 700))  # the tally, the intro and the next scene
  local data="$work/$name.$who.d"
  if [ -n "$level" ]; then
    seed_save "$data" "$level"
    args=(--level "$repo/assets/levels/$level.tmj")
  fi
  local run=("$native")
  [ "$who" = native ] || run=("$qemu" -L "$sysroot" "$cross")
  "${run[@]}" --headless --frames "$frames" "${args[@]}" --data-dir "$data" --input "$replay" \
    --trace "$work/$name.$who.jsonl" --trace-fields "$fields" 2>"$work/$name.$who.err" ||
    { echo "$name ($who): the game failed:"; cat "$work/$name.$who.err"; return 1; }
}
export -f play seed_save
export native cross qemu sysroot repo work

runs=()
for replay in "$repo"/tests/data/levels/*.txt; do
  level=$(basename "$replay" .txt)
  runs+=("$level native $replay $level" "$level cross $replay $level")
done
flow="$repo/tests/data/flow/new_game_to_1-2.txt"
runs+=("flow native $flow" "flow cross $flow")
# The whole game in one run, menu to outro: its full trace is over a gigabyte, so it is compared
# on the default groups (the run state, the save and the player).
whole="$repo/tests/data/wholegame/game.txt"
runs+=("wholegame native $whole - default" "wholegame cross $whole - default")
status=0
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 bash -c 'play "$@"' _ || status=1

for replay in "$repo"/tests/data/levels/*.txt "$flow" "$whole"; do
  name=$(basename "$replay" .txt)
  [ "$replay" = "$flow" ] && name=flow
  [ "$replay" = "$whole" ] && name=wholegame
  a="$work/$name.native.jsonl" b="$work/$name.cross.jsonl"
  [ -f "$a" ] && [ -f "$b" ] || { status=1; continue; }
  if cmp -s "$a" "$b"; then
    echo "$name: $(wc -l <"$a") frames, traces identical"
  else
    status=1
    python3 - "$name" "$a" "$b" <<'PY'
import json, sys

name, a, b = sys.argv[1:]
la, lb = open(a).readlines(), open(b).readlines()
for i, (x, y) in enumerate(zip(la, lb)):
    if x != y:
        ja, jb = json.loads(x), json.loads(y)
        keys = sorted(k for k in set(ja) | set(jb) if ja.get(k) != jb.get(k))
        print(f"{name}: traces differ from line {i + 1} (frame {ja.get('frame')}) in {keys}")
        for k in keys[:3]:
            print(f"  native {k}: {json.dumps(ja.get(k))[:300]}")
            print(f"  cross  {k}: {json.dumps(jb.get(k))[:300]}")
        break
else:
    print(f"{name}: traces differ in length: {len(la)} native lines, {len(lb)} cross lines")
PY
  fi
done
exit $status

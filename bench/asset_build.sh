#!/usr/bin/env bash
# How long the asset build takes (atlases, tilesets, backdrops, music and effects of every stage):
# from a clean build folder (the tools compiled too), with nothing changed, and after editing one
# song and one backdrop. The goal is under 10 s from clean with -j2.
#   bench/asset_build.sh [BUILD_TYPE]    (Debug by default; honours CMAKE_CXX_COMPILER_LAUNCHER)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Debug}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
seconds() { local t0 t1; t0=$(date +%s.%N); cmake --build "$work" -j2 --target assets >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
clean=$(seconds)
noop=$(seconds)
touch "$root/assets/sound/stage4_theme.song"
song=$(seconds)
touch "$root/assets/art/background/stages/stage3.sprite"
backdrop=$(seconds)
printf 'asset build (%s, -j2, launcher %s)\n' "$type" "${CMAKE_CXX_COMPILER_LAUNCHER:-none}"
printf '  from clean      %6.2f s (goal: under 10 s)\n' "$clean"
printf '  nothing changed %6.2f s\n' "$noop"
printf '  one song        %6.2f s\n' "$song"
printf '  one backdrop    %6.2f s\n' "$backdrop"

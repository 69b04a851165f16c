#!/usr/bin/env bash
# What a player downloads: the stripped game and the assets as the Android package stages them
# (the repository's level data as "src/", its maps, scenes and templates packed as the build packs
# them, the built art and sound as "built/"), in bytes as files
# and zipped at -9 as a package holds them; the music and effects on their own lines.
#   bench/package_size.sh [BUILD_DIR]    (build/ship by default, the build that ships: build its
#                                        tidelark and assets)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/ship}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -x "$build/tidelark" && -d "$build/assets/audio" && -d "$build/package/levels" ]] ||
  { echo "package_size: build $build's tidelark and assets first" >&2; exit 1; }
strip -o "$work/tidelark" "$build/tidelark"
mkdir -p "$work/stage/src" "$work/stage/built"
tar -C "$root/assets" --exclude=./art --exclude=./sound --exclude=./levels/src -cf - . |
  tar -C "$work/stage/src" -xf -
cp -r "$build/package/." "$work/stage/src/"  # the packed files in place of their sources
tar -C "$build/assets" --exclude=./index.txt -cf - . | tar -C "$work/stage/built" -xf -
# The files' own sizes (what a package stores), not the folders' entries du would add.
bytes() { find "$@" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }
zipped() { (cd "$work/stage" && rm -f "$work/z.zip" && zip -q -r -9 "$work/z.zip" "$@" && stat -c %s "$work/z.zip"); }
binary=$(stat -c %s "$work/tidelark")
binary_zip=$(cd "$work" && zip -q -9 b.zip tidelark && stat -c %s b.zip)
assets=$(bytes "$work/stage")
assets_zip=$(zipped .)
music=$(find "$work/stage/built/audio" -name '*.ogg' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
effects=$(find "$work/stage/built/audio" -name '*.wav' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
maps=$(find "$work/stage/src/levels" -name '*.tmj' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
scenes=$(find "$work/stage/src/scenes" "$work/stage/src/templates" -name '*.json' -printf '%s\n' |
  awk '{s += $1} END {print s + 0}')
mb() { awk -v b="$1" 'BEGIN {printf "%.2f MB", b / 1e6}'; }
printf 'package (%s)\n' "$build"
printf '  stripped binary   %10d B  %s  (zipped %s)\n' "$binary" "$(mb "$binary")" "$(mb "$binary_zip")"
printf '  assets            %10d B  %s  (zipped %s)\n' "$assets" "$(mb "$assets")" "$(mb "$assets_zip")"
printf '    music (Ogg)     %10d B  %s\n' "$music" "$(mb "$music")"
printf '    effects (WAV)   %10d B  %s\n' "$effects" "$(mb "$effects")"
printf '    level maps      %10d B  %s\n' "$maps" "$(mb "$maps")"
printf '    scenes, templates %8d B  %s\n' "$scenes" "$(mb "$scenes")"
printf '  binary + assets   %10d B  %s  (zipped, as a package holds them: %s; goal 5 MB)\n' \
  "$((binary + assets))" "$(mb $((binary + assets)))" "$(mb $((binary_zip + assets_zip)))"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus:
# fuzz/corpus/<name>/ plus the game's own files of that kind (the committed maps for the map
# reader, the scenes and templates for the scene builder), with an input size that fits them.
# FUZZ_SECONDS is the whole run's budget (default 60 s, as with two targets of 30 s before),
# shared evenly between the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${FUZZ_SECONDS:-60}
ls fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
cmake --preset fuzz >/dev/null
targets=$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)
count=$(echo "$targets" | wc -w)
seconds=$(( total / count > 5 ? total / count : 5 ))
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$(nproc)" --target $targets

# Extra seed folders and the largest input worth trying, per target.
seeds_for() {
  case $1 in
    tiled) echo "assets/levels" ;;
    scene) echo "assets/scenes assets/templates" ;;
    *) echo "" ;;
  esac
}
max_len_for() {
  case $1 in
    tiled | scene) echo 262144 ;;  # the stage maps are about 100 KB
    *) echo 65536 ;;
  esac
}

for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  short=${name%_fuzz}
  work=build/fuzz/corpus-${name}
  mkdir -p "$work"
  echo "Fuzzing $name for ${seconds}s"
  seeds=()
  for dir in "fuzz/corpus/$short" $(seeds_for "$short"); do
    [[ -d "$dir" ]] && seeds+=("$dir")
  done
  "build/fuzz/fuzz/$name" -max_total_time="$seconds" -max_len="$(max_len_for "$short")" \
    -print_final_stats=1 "$work" "${seeds[@]}" 2>&1 | tail -n 12
done

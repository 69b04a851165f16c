#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus.
# Prints one summary line per target; on a crash, libFuzzer's report and where the input was kept.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
ls fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
cmake --preset fuzz >/dev/null
targets=$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)
# shellcheck disable=SC2086
cmake --build --preset fuzz -j "$(nproc)" --target $targets
status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus=fuzz/corpus/${name%_fuzz}
  work=build/fuzz/corpus-${name}
  log=build/fuzz/${name}.log
  mkdir -p "$work"
  if "build/fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/${name}-" "$work" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    files=$(find "$work" -type f | wc -l)
    echo "$name: ${runs:-?} runs in ${seconds} s (${speed:-?}/s), no crash; corpus of $files inputs"
  else
    echo "$name: FAILED; libFuzzer's report ($log):"
    # The report without the dictionary libFuzzer recommends at the end.
    sed '/^###### Recommended dictionary/,/^###### End of recommended dictionary/d' "$log" |
      grep -v '^#[0-9]' | tail -n 40
    status=1
  fi
done
exit $status

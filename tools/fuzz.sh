#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus:
# fuzz/corpus/<name>/ plus the game's own files of that kind (the committed maps for the map
# reader, the scenes and templates for the scene builder), with an input size that fits them.
# FUZZ_SECONDS is the fuzzing time all targets get together (default 60 s), shared evenly between
# them; as many targets run at once as there are cores.
# Prints one summary line per target; on a crash, libFuzzer's report and where the input was kept.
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

# fuzz_one NAME: runs one target; its summary line (or libFuzzer's report) goes to
# build/fuzz/NAME.summary, and the exit status says whether it found a crash.
fuzz_one() {
  local name=$1 short work log summary seeds dir runs speed files
  short=${name%_fuzz}
  work=build/fuzz/corpus-${name}
  log=build/fuzz/${name}.log
  summary=build/fuzz/${name}.summary
  mkdir -p "$work"
  seeds=()
  for dir in "fuzz/corpus/$short" $(seeds_for "$short"); do
    [[ -d "$dir" ]] && seeds+=("$dir")
  done
  if "build/fuzz/fuzz/$name" -max_total_time="$seconds" -max_len="$(max_len_for "$short")" \
    -print_final_stats=1 -artifact_prefix="build/fuzz/${name}-" "$work" "${seeds[@]}" \
    >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    files=$(find "$work" -type f | wc -l)
    echo "$name: ${runs:-?} runs in ${seconds} s (${speed:-?}/s), no crash; corpus of $files inputs" \
      >"$summary"
  else
    {
      echo "$name: FAILED; libFuzzer's report ($log):"
      # The report without the dictionary libFuzzer recommends at the end.
      sed '/^###### Recommended dictionary/,/^###### End of recommended dictionary/d' "$log" |
        grep -v '^#[0-9]' | tail -n 40
    } >"$summary"
    return 1
  fi
}

# Each fuzzer runs on one core: as many run side by side as there are cores, each for its own
# share of the budget, and the summaries come out in the targets' order.
parallel=$(nproc)
declare -A pid_of
for name in $targets; do
  while (($(jobs -rp | wc -l) >= parallel)); do
    wait -n || true
  done
  fuzz_one "$name" &
  pid_of[$name]=$!
done
status=0
for name in $targets; do
  wait "${pid_of[$name]}" || status=1
  cat "build/fuzz/${name}.summary"
done
exit $status

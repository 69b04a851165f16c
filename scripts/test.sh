#!/usr/bin/env bash
# Builds everything and runs every test: the release build with the script tests (every replay,
# the whole game, the window under Xvfb), every unit test under AddressSanitizer and UBSan (each
# test alone, then each test binary whole in one process), the arm64 build with its unit tests and
# every replay under qemu, and a short fuzz run. The armhf check is scripts/cross-check.sh armhf,
# run by hand (it would take CI past its time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc)

# Each phase says how long the run has taken so far, so a slow phase shows in CI's log.
phase() { printf '\n==== %s (%d min %02d s in) ====\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
# ci_build PRESET TARGET...: CI compiles the layers in batches (cmake/Unity.cmake). Two files of a
# batch can clash (file-local helpers of the same name) where each alone compiles: then the build
# goes again file by file, which fails only on a real error, and the log says what to mend.
ci_build() {
  local preset=$1
  shift
  cmake --build --preset "$preset" -j "$jobs" --target "$@" && return
  echo "The batched build of $preset failed; building it again file by file. If that passes, two"
  echo "files of a batch clash: name the one the errors above point at in its layer's"
  echo "tidelark_unity(... ALONE ...) in CMakeLists.txt, and the batched build is back."
  cmake --preset "$preset" -DTIDELARK_UNITY=OFF >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "$@"
}
# ctest pads every line with dots to the longest test name; one space is enough to read them.
run_ctest() { ctest "$@" | sed -E '/^ +Start +[0-9]+: /d; s/ \.{2,} / /'; }

# The release build is what players run (scripts/play.sh) and what the benchmarks measure. CI's
# (preset ci-release: no debug information) also builds the assets once for every build here, and
# plays every script test on it: the replays, the whole game, the window under Xvfb.
phase "Release build and assets"
cmake --preset ci-release
ci_build ci-release tidelark_script_tools tidelark_bench assets
phase "Every script test on the release build"
run_ctest --preset ci-release -j "$jobs" -L script

# Every unit test under AddressSanitizer and UBSan (preset ci-asan: a debug build, line tables for
# the reports, the release build's assets).
phase "Sanitized build and every unit test"
cmake --preset ci-asan
ci_build ci-asan tidelark_tests
run_ctest --preset ci-asan -j "$jobs" -L sanitized

# CTest runs every test in a process of its own, which hides state that one test leaves behind
# for the next. Each test binary also runs whole in one process, in its own order and then
# shuffled (a fixed seed, so a failure can be run again with the same order). The two runs go side
# by side, each with a temporary folder of its own.
phase "Every test binary in one process"
# whole_run BINARY LOG ARGS...: the binary run whole, its output in LOG.
whole_run() {
  local binary=$1 log=$2 tmp rc=0
  shift 2
  tmp=$(mktemp -d)
  (cd "$(dirname "$binary")" && TMPDIR=$tmp TEST_TMPDIR=$tmp "./$(basename "$binary")" \
    --gtest_brief=1 "$@") >"$log" 2>&1 || rc=$?
  rm -rf "$tmp"
  return "$rc"
}
# Prints the summary of a passing run, and everything a failing one wrote.
show_run() {
  local title=$1 log=$2 rc=$3
  echo "$title"
  if [[ $rc -eq 0 ]]; then grep -E '^\[(=+|  PASSED  )\]' "$log"; else cat "$log"; fi
  rm -f "$log"
  return "$rc"
}
shuffle_seed=${TIDELARK_SHUFFLE_SEED:-2027}
for binary in build/ci-asan/tests/*_tests; do
  [[ -x "$binary" ]] || continue
  name=$(basename "$binary")
  ordered=$(mktemp)
  shuffled=$(mktemp)
  whole_run "$binary" "$ordered" &
  ordered_pid=$!
  whole_run "$binary" "$shuffled" --gtest_shuffle --gtest_random_seed="$shuffle_seed" &
  shuffled_pid=$!
  ordered_rc=0
  wait "$ordered_pid" || ordered_rc=$?
  shuffled_rc=0
  wait "$shuffled_pid" || shuffled_rc=$?
  failed=0
  show_run "$name, in declaration order:" "$ordered" "$ordered_rc" || failed=1
  show_run "$name, shuffled (--gtest_shuffle --gtest_random_seed=$shuffle_seed):" "$shuffled" \
    "$shuffled_rc" || failed=1
  ((failed == 0)) || exit 1
done

# The phones' 64-bit processor: the same replays must give the same traces there.
phase "arm64 build, unit tests and replays under qemu"
bash scripts/cross-check.sh arm64 build/ci-release/tidelark

if [[ -x tools/fuzz.sh ]]; then
  phase "Fuzzing"
  bash tools/fuzz.sh
fi
echo "All tests passed in $((SECONDS / 60)) min $((SECONDS % 60)) s."

#!/usr/bin/env bash
# The game on a phone's processor, checked under qemu-user: makes the ARM sysroot (kept under
# build/cross/ for the next run), cross-builds the game with its assets and the unit tests, runs
# the unit tests under qemu, and plays every committed replay there, comparing each trace byte for
# byte with the native game's. CI runs it for arm64 (scripts/test.sh); armhf is run by hand:
#   scripts/cross-check.sh arm64|armhf [NATIVE_GAME]
# NATIVE_GAME is the x86-64 game to compare with (default build/release/tidelark, built if
# missing); JOBS=N builds and plays N at once (default: every core). Needs root or sudo on
# Debian 12 the first time, to install the cross compiler and qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
case "$arch" in
  arm64) processor=aarch64 qemu=qemu-aarch64 triple=aarch64-linux-gnu fused='fn?m(add|sub)|fml[as]' ;;
  armhf) processor=armhf qemu=qemu-arm triple=arm-linux-gnueabihf fused='vfn?m[as]' ;;
  *) echo "usage: $0 arm64|armhf [NATIVE_GAME]" >&2; exit 2 ;;
esac
native=${2:-build/release/tidelark}
jobs=${JOBS:-$(nproc)}  # JOBS=5 to leave a shared machine room
sysroot=${TIDELARK_SYSROOT:-$PWD/build/cross/sysroot-$processor}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

step() { printf -- '-- %s (%s)\n' "$1" "$(date -u +%T)"; }

step "sysroot"
bash scripts/cross-sysroot.sh "$arch" "$sysroot"

# The default native game is brought up to date first: a release build left from an older commit
# would fail every level whose scene names a field it does not know. A game named on the command
# line is the caller's, used as it is.
if [[ -z ${2:-} ]]; then
  step "native game"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" --target tidelark
elif [[ ! -x $native ]]; then
  echo "no native game at $native" >&2
  exit 2
fi

step "cross build"
# pkg-config's answers are kept in the cache: a build folder made against another sysroot is
# configured afresh rather than mixing the two.
fresh=()
cache=build/$arch/CMakeCache.txt
if [[ -f $cache ]] && ! grep -qxF "TIDELARK_SYSROOT:PATH=$sysroot" "$cache"; then fresh=(--fresh); fi
cmake --preset "$arch" "${fresh[@]}" -DTIDELARK_SYSROOT="$sysroot" >/dev/null
cmake --build --preset "$arch" -j "$jobs" --target tidelark tidelark_tests

# A fused multiply-add rounds once where x86-64 rounds twice: none may be in the game, Box2D
# included (its libm calls are the C library's own, not the game's).
step "no fused multiply-adds"
count=$("$triple-objdump" -d --no-show-raw-insn "build/$arch/tidelark" | grep -c -E "\s($fused)(\.f32|\.f64)?\s" || true)
if ((count)); then
  echo "build/$arch/tidelark holds $count fused multiply-add instructions: is -ffp-contract=off missing?"
  exit 1
fi
echo "none in build/$arch/tidelark"

# One process for every test: qemu starts in about a second, which per test (as ctest runs them)
# would cost more than the tests themselves.
step "unit tests under $qemu"
log=build/$arch/unit-tests.log
if (cd "build/$arch/tests" && "$qemu" -L "$sysroot" ./tidelark_tests --gtest_brief=1) >"$log" 2>&1; then
  grep -E '^\[  PASSED  \]' "$log"
else
  grep -E -B2 -A12 'Failure|FAILED|Segmentation|Aborted' "$log" | head -n 200
  echo "unit tests failed under $qemu (whole output: $log)"
  exit 1
fi

step "replays under $qemu"
bash scripts/cross-replays.sh "$native" "build/$arch/tidelark" "$qemu" "$sysroot" "$jobs"
step "done"

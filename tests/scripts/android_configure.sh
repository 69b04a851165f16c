#!/usr/bin/env bash
# The native half of the Android package configures with the NDK's toolchain, when this machine
# has an NDK (ANDROID_NDK_HOME or ANDROID_NDK_ROOT) and the library sources (TIDELARK_DEPS or
# android/deps); without them the test is skipped (exit 77), as it is on our CI machines.
# shellcheck source=SCRIPTDIR/../support/prelude.sh
source "$(dirname "$0")/../support/prelude.sh" "$@"
ndk=${ANDROID_NDK_HOME:-${ANDROID_NDK_ROOT:-}}
deps=${TIDELARK_DEPS:-$repo/android/deps}
# The identity the Android package reads must be complete, NDK or not.
for key in appId appName version versionCode; do
  grep -q "^$key=." "$repo/app.properties" || { echo "app.properties has no $key" >&2; exit 1; }
done
if [[ -z "$ndk" || ! -f "$ndk/build/cmake/android.toolchain.cmake" ]]; then
  echo "no Android NDK here: skipped"; exit 77
fi
if [[ ! -f "$deps/SDL2/CMakeLists.txt" ]]; then
  echo "no library sources in $deps: skipped"; exit 77
fi
cmake -S "$repo/android/app/jni" -B "$work/android" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ndk/build/cmake/android.toolchain.cmake" \
  -DANDROID_ABI=arm64-v8a -DANDROID_PLATFORM=android-21 -DANDROID_STL=c++_shared \
  -DTIDELARK_DEPS="$deps"
echo "Android native build configured"

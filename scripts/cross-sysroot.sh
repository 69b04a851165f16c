#!/usr/bin/env bash
# Makes a sysroot of Debian 12's ARM packages for the cross build (no multiarch: the host's own
# packages stay as they are) and installs the host's cross compiler and qemu-user. Run as root on
# Debian 12 (or with sudo):
#   scripts/cross-sysroot.sh arm64|armhf [SYSROOT]
# SYSROOT defaults to /opt/tidelark/sysroot-aarch64 or -armhf, where the toolchain files look.
set -euo pipefail
arch=${1:-}
case "$arch" in
  arm64) triple=aarch64-linux-gnu processor=aarch64 ;;
  armhf) triple=arm-linux-gnueabihf processor=armhf ;;
  *) echo "usage: $0 arm64|armhf [SYSROOT]" >&2; exit 2 ;;
esac
sysroot=${2:-/opt/tidelark/sysroot-$processor}
repo=$(cd "$(dirname "$0")/.." && pwd)
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The host's side: the cross compiler, the emulator and what the script itself uses, installed
# only where missing (a CI machine starts without them; a developer's has them after one run).
host_packages=("g++-$triple" qemu-user cmake ninja-build pkg-config ca-certificates python3)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A sysroot made by this same script is kept: its stamp holds the script's own checksum, so a
# change to the package list or the Box2D build makes it again.
stamp="$sysroot/.tidelark-sysroot"
want=$(sha256sum "$0" "$repo/cmake/toolchains/linux-cross.cmake" "$repo/cmake/TargetFlags.cmake" |
  sha256sum | cut -d' ' -f1)
if [[ -f $stamp && $(cat "$stamp") == "$want" ]]; then
  echo "sysroot up to date: $sysroot"
  exit 0
fi
"${sudo_cmd[@]}" rm -rf "$sysroot"

# A private apt state for the target's architecture, reading the host's Debian sources.
apt_dir=$(mktemp -d)
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/status"
{
  echo "deb http://deb.debian.org/debian bookworm main"
  echo "deb http://deb.debian.org/debian bookworm-updates main"
  echo "deb http://deb.debian.org/debian-security bookworm-security main"
  echo "deb-src http://deb.debian.org/debian bookworm main"
} >"$apt_dir/sources.list"
cat >"$apt_dir/apt.conf" <<CONF
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
Dir::State "$apt_dir/state";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "/nonexistent";
CONF
export APT_CONFIG=$apt_dir/apt.conf
apt-get update -q
# The libraries the game, its tools and tests link, with everything they depend on (the audio
# stack's alternatives named). With an empty status every dependency down to libc is fetched.
packages=(
  libc6-dev libstdc++-12-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev libogg-dev libjack-jackd2-dev
  nlohmann-json3-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
)
apt-get install -y -q --download-only "${packages[@]}"
mkdir -p "$sysroot"
for deb in "$apt_dir"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done

# Box2D from Debian's own source, built with the game's own processor flags (cmake/TargetFlags.cmake:
# no fused multiply-adds, which Debian's ARM build has and which round differently from x86-64, so
# physics would not replay bit for bit; signed char; on armhf a 64-bit time_t and off_t).
(cd "$apt_dir" && apt-get source --download-only -q box2d)
orig=$(ls "$apt_dir"/box2d_*.orig.tar.* | head -1)
mkdir -p "$apt_dir/box2d"
tar -xf "$orig" -C "$apt_dir/box2d" --strip-components=1
cmake -S "$apt_dir/box2d" -B "$apt_dir/box2d-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/$triple.cmake" -DTIDELARK_SYSROOT="$sysroot" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PROJECT_INCLUDE="$repo/cmake/TargetFlags.cmake" -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF -DCMAKE_INSTALL_PREFIX=/opt/box2d
cmake --build "$apt_dir/box2d-build"
DESTDIR="$sysroot" cmake --install "$apt_dir/box2d-build"
echo "$want" >"$stamp"
echo "sysroot ready: $sysroot"
echo "build: TIDELARK_SYSROOT=$sysroot cmake --preset $arch && cmake --build --preset $arch"

#!/usr/bin/env bash
# Builds the release game and opens its window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tidelark
exec ./build/release/tidelark "$@"

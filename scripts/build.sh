#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}; extra arguments go to CMake. With
# BUILD_TARGETS (names separated by blanks), builds only those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Configures once, then builds incrementally into build/ (build-asan/ with ASAN=1: address and
# undefined-behaviour sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
folder=build
flags=()
if [ "${ASAN:-0}" = 1 ]; then
    folder=build-asan
    sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    flags=(-DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize")
fi
[ -f "$folder/build.ninja" ] ||
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$folder" -j2

#!/usr/bin/env bash
# Configures and builds the project into $BUILD_DIR (default build/).
set -eu
source "$(dirname "$0")/common.sh"
"$REPO/tools/setup-deps.sh"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" -- -k 0 "$@"

#!/usr/bin/env bash
# The second compiler: builds the product and the tests with clang and lld for the same MinGW
# runtime (cmake/clang-mingw-w64-x86_64.cmake) into build-clang/, with warnings as errors in the
# product's code, undefined behaviour trapped and libstdc++'s bounds checked, and runs the tests
# that need no screen there (the others are skipped where they ask for it; see
# tests/support/ScreenLock.h). Exits non-zero on any failure.
#   tools/test-clang.sh [ctest arguments...]      e.g. tools/test-clang.sh -R Registry
set -u
# A build tree of its own (CLANG_BUILD_DIR, default build-clang/), with its own sealed prefix.
BUILD_DIR=${CLANG_BUILD_DIR:-build-clang}
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/setup-deps.sh" || exit 1
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/clang-mingw-w64-x86_64.cmake" \
    -DUNINSTALLER_WARNINGS_AS_ERRORS=ON -DUNINSTALLER_RUNTIME_CHECKS=ON -DUNINSTALLER_BENCH=OFF >/dev/null || exit 1
fi
"$REPO/tools/build.sh" || exit 1
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16
TESTS_WITHOUT_SCREEN=1 "$REPO/tools/wine-session.sh" ctest --test-dir "$BUILD_DIR" -j "$jobs" --output-on-failure \
  --no-tests=error "$@"

#!/usr/bin/env bash
# Builds everything and runs all tests under Wine. Exits non-zero on any failure.
#   tools/test.sh [ctest arguments...]      e.g. tools/test.sh -R Registry
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16
"$REPO/tools/wine-session.sh" ctest --test-dir "$BUILD_DIR" -j "$jobs" --output-on-failure \
  --no-tests=error "$@"

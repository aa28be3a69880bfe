#!/usr/bin/env bash
# Builds everything and runs all tests under Wine. Exits non-zero on any failure.
#   tools/test.sh [ctest arguments...]      e.g. tools/test.sh -R Registry
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 16 ] && jobs=16
rm -f "$BUILD_DIR/wine-retries.log"
"$REPO/tools/wine-session.sh" ctest --test-dir "$BUILD_DIR" -j "$jobs" --output-on-failure \
  --no-tests=error "$@"
status=$?
# Programs that Wine failed to start and that tools/wine-run.sh started again.
if [ -s "$BUILD_DIR/wine-retries.log" ]; then
  echo "Wine failed to start a program $(wc -l <"$BUILD_DIR/wine-retries.log") time(s); each was started again:"
  cat "$BUILD_DIR/wine-retries.log"
fi
exit $status

#!/usr/bin/env bash
# Builds everything and runs all tests under Wine. Exits non-zero on any failure (a test that failed
# in the parallel run is run once more on its own; see below).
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
# Window tests share one display, pointer and keyboard focus; under a full parallel load one of them
# may lose its input now and then. Tests that failed are run once more, one at a time, and named
# below, so that no such retry is hidden; a test that fails again fails the run.
failed_list="$BUILD_DIR/Testing/Temporary/LastTestsFailed.log"
if [ $status -ne 0 ] && [ -s "$failed_list" ] && [ "$(wc -l <"$failed_list")" -le 25 ]; then
  cp "$failed_list" "$BUILD_DIR/failed-in-parallel.log"
  echo "Running the $(wc -l <"$failed_list") failed test(s) again, one at a time:"
  "$REPO/tools/wine-session.sh" ctest --test-dir "$BUILD_DIR" -j 1 --output-on-failure --rerun-failed
  status=$?
  echo "Failed in the parallel run and run again one at a time (exit $status):"
  cat "$BUILD_DIR/failed-in-parallel.log"
fi
# Programs that Wine failed to start and that tools/wine-run.sh started again.
if [ -s "$BUILD_DIR/wine-retries.log" ]; then
  echo "Wine failed to start a program $(wc -l <"$BUILD_DIR/wine-retries.log") time(s); each was started again:"
  cat "$BUILD_DIR/wine-retries.log"
fi
exit $status

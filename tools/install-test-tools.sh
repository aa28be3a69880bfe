#!/usr/bin/env bash
# Puts the stand-ins for Windows tools that Wine lacks, built with the program, into the prefix's
# system folder: timeout.exe, with which the self-deletion waits.
set -eu
source "$(dirname "$0")/common.sh"
if [ ! -f "$BUILD_DIR/timeout.exe" ]; then
  echo "install-test-tools.sh: $BUILD_DIR/timeout.exe is missing; tools/build.sh builds it with the program" >&2
  exit 1
fi
cp -f "$BUILD_DIR/timeout.exe" "$WINEPREFIX/drive_c/windows/system32/timeout.exe"

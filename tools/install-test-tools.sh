#!/usr/bin/env bash
# Puts the test-only stand-ins built with the tests into the prefix's system folder.
set -eu
source "$(dirname "$0")/common.sh"
if [ -f "$BUILD_DIR/timeout.exe" ]; then
  cp -f "$BUILD_DIR/timeout.exe" "$WINEPREFIX/drive_c/windows/system32/timeout.exe"
fi

#!/usr/bin/env bash
# Builds the uninstaller and runs it under Wine in the build tree's sealed prefix.
#   tools/run.sh [uninstaller arguments...]
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(/help)
"$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"; shift 1
  cd "$BUILD_DIR"
  HOME=$WINE_HOME "$WINE" cmd /c "$BUILD_DRIVE\\uninstaller.exe" "$@"
  echo "exit code: $?"' _ "$REPO" "${args[@]}"

#!/usr/bin/env bash
# The demo: builds everything, seeds a sample per-user installation of the application into a
# private copy of the sealed test prefix, uninstalls it from "cmd" as a user would, and shows the
# console lines, the exit code and what was removed.
#   tools/run.sh [uninstaller arguments...]      (default: -silent)
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(-silent)

# The build prefix, made and sealed once, is the template; every demo starts from a fresh copy of
# it, so the demo never changes the prefix the tests run in and never reaches outside the build tree.
"$REPO/tools/wine-prefix.sh" || exit 1
demo_prefix=$BUILD_DIR/wineprefix-demo
rm -rf "$demo_prefix"
cp -a "$WINEPREFIX" "$demo_prefix"
export WINEPREFIX=$demo_prefix

"$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"; shift 1
  cd "$BUILD_DIR"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" seed
  echo
  echo "> cmd /c uninstaller.exe $*"
  HOME=$WINE_HOME "$WINE" cmd /c "$BUILD_DRIVE\\uninstaller.exe" "$@"
  echo "exit code: $?"
  # The self-deletion and the relocated copy finish on their own time; give them a moment.
  sleep 1
  echo
  echo "After the uninstall:"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" report
  exit 0' _ "$REPO" "${args[@]}"

#!/usr/bin/env bash
# The gallery: builds everything and starts build/gallery.exe in the build tree's test prefix, on
# your display when there is one (then it stays open until you close it), else on a private Xvfb.
# Either way it saves a screenshot of its window as build/screenshots/gallery.png.
#   tools/gallery.sh [-dark]
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
mkdir -p "$BUILD_DIR/screenshots"
args=(-screenshot "$BUILD_DRIVE\\screenshots\\gallery.png" "$@")
# Shown on your display when there is one that answers and this is no CI run (as tools/run.sh).
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && xdpyinfo >/dev/null 2>&1; then
  export TEST_USE_DISPLAY=1 # see tools/wine-session.sh
else
  unset TEST_USE_DISPLAY
  # Nobody sees a private Xvfb: the gallery closes once it has taken its screenshot.
  args+=(-close)
fi
"$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"; shift 1
  cd "$BUILD_DIR"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\gallery.exe" "$@"' _ "$REPO" "${args[@]}"
status=$?
if [ -f "$BUILD_DIR/screenshots/gallery.png" ]; then
  echo "Screenshot: $BUILD_DIR/screenshots/gallery.png"
fi
exit $status

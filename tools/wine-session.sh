#!/usr/bin/env bash
# Runs a command inside a Wine session of the build tree's prefix:
#   wine-session.sh <command> [arguments...]
# It makes the prefix if needed, starts a private Xvfb on a free display, keeps one persistent
# wineserver for the whole command (each Wine process then starts in tens of milliseconds instead of
# seconds), and stops both afterwards, by process id and by the prefix.
# Window tests move the pointer, type and take the focus, so they never run on the user's display
# unless asked: TEST_USE_DISPLAY=1 runs the command on $DISPLAY instead of a private Xvfb.
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/wine-prefix.sh" || exit 1
"$REPO/tools/install-test-tools.sh" || exit 1
# The 144 dpi copy of the build tree's prefix serves the same session, with a server of its own.
prefixes=("$WINEPREFIX")
if [ "$WINEPREFIX" = "$BUILD_DIR/wineprefix" ] && [ -d "$BUILD_DIR/wineprefix-144" ]; then
  prefixes+=("$BUILD_DIR/wineprefix-144")
  WINEPREFIX=$BUILD_DIR/wineprefix-144 "$REPO/tools/install-test-tools.sh" || exit 1
fi

xvfb_pid=
cleanup() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix HOME=$WINE_HOME "$WINESERVER" -k >/dev/null 2>&1 || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "${TEST_USE_DISPLAY:-}" = 1 ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "wine-session.sh: TEST_USE_DISPLAY=1 asks for the display in DISPLAY, which is not set" >&2
    exit 1
  fi
else
  display_file=$(mktemp)
  exec {display_fd}>"$display_file"
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  exec {display_fd}>&-
  number=$(tr -dc '0-9' <"$display_file")
  rm -f "$display_file"
  if [ -z "$number" ]; then
    echo "wine-session.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$number
fi
# tools/wine-run.sh runs test programs only inside a session, on its display.
export WINE_SESSION_DISPLAY=$DISPLAY

# A persistent server per prefix. The first Wine process starts the prefix's background services,
# which inherit its standard handles and keep them open: start them here with none, so no test's
# output pipe stays held.
for prefix in "${prefixes[@]}"; do
  WINEPREFIX=$prefix HOME=$WINE_HOME "$WINESERVER" -p
  WINEPREFIX=$prefix HOME=$WINE_HOME "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
done
"$@"

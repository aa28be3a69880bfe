#!/usr/bin/env bash
# The demo: builds everything, seeds a sample per-user installation of the application into a
# private copy of the sealed test prefix, uninstalls it, and shows what was removed.
#   tools/run.sh                              the wizard window
#   tools/run.sh -silent [more switches...]   from "cmd" with these switches, e.g. -silent, -help
#
# Without switches the wizard opens on your display when there is one you can see ($DISPLAY set and
# answering, and not on CI); you click through it. Otherwise it opens on a private Xvfb, where a
# small driver program in the prefix clicks through the pages itself (Welcome -> Uninstall ->
# Success -> Close, by real input) and saves a screenshot of each page into build/wizard-run/.
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1

# The build prefix, made and sealed once, is the template; every demo starts from a fresh copy of
# it, so the demo never changes the prefix the tests run in and never reaches outside the build tree.
"$REPO/tools/wine-prefix.sh" || exit 1
demo_prefix=$BUILD_DIR/wineprefix-demo
rm -rf "$demo_prefix"
cp -a "$WINEPREFIX" "$demo_prefix"
export WINEPREFIX=$demo_prefix

if [ $# -gt 0 ]; then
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
    exit 0' _ "$REPO" "$@"
  exit $?
fi

# A display to show the window on: the user's own, when it answers and this is no CI run.
own_display=
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && xdpyinfo >/dev/null 2>&1; then
  own_display=yes
else
  unset DISPLAY # wine-session.sh starts a private Xvfb and stops it afterwards
fi
shots=$BUILD_DIR/wizard-run
rm -rf "$shots"
mkdir -p "$shots"

"$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"; own_display=$2; shift 2
  cd "$BUILD_DIR"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" seed
  echo
  if [ -n "$own_display" ]; then
    echo "> uninstaller.exe   (the wizard is open on your display; click through it or close it)"
    # Started directly, as a double-click starts it: no console, so the window opens.
    HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\uninstaller.exe" </dev/null
    echo "exit code: $?"
  else
    echo "> uninstaller.exe   (on a private display; the driver clicks through the pages)"
    HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\wizard_driver.exe" "$BUILD_DRIVE\\uninstaller.exe" \
      "$BUILD_DRIVE\\wizard-run" </dev/null
  fi
  sleep 1
  echo
  echo "After the uninstall:"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" report
  exit 0' _ "$REPO" "$own_display"
status=$?
if [ -z "$own_display" ]; then
  echo
  echo "Screenshots of the pages:"
  for page in welcome uninstall success unexpected; do
    [ -f "$shots/wizard-$page.png" ] && echo "  $shots/wizard-$page.png"
  done
fi
exit $status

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
  # A copy of the uninstaller in the prefix, not the build tree's own: with -auto-delete it deletes
  # the executable it was started from.
  mkdir -p "$demo_prefix/drive_c/Demo"
  cp "$BUILD_DIR/uninstaller.exe" "$demo_prefix/drive_c/Demo/uninstaller.exe"
  "$REPO/tools/wine-session.sh" bash -c '
    source "$1/tools/common.sh"; shift 1
    cd "$BUILD_DIR"
    HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" seed
    echo
    echo "> cmd /c C:\\Demo\\uninstaller.exe $*"
    HOME=$WINE_HOME "$WINE" cmd /c "C:\\Demo\\uninstaller.exe" "$@"
    echo "exit code: $?"
    # The self-deletion runs on after the uninstaller has ended (a detached cmd waits, then
    # deletes it): the report waits for it, within a bound.
    for switch in "$@"; do
      case "${switch,,}" in
        [-/]auto-delete | [-/]ad)
          executable=$WINEPREFIX/drive_c/Demo/uninstaller.exe
          for ((tenth = 0; tenth < 300; ++tenth)); do
            [ -e "$executable" ] || break
            sleep 0.1
          done
          if [ -e "$executable" ]; then
            echo "C:\\Demo\\uninstaller.exe is still there 30 s after the uninstaller ended"
          else
            echo "C:\\Demo\\uninstaller.exe deleted itself $((tenth / 10)).$((tenth % 10)) s after the uninstaller ended"
          fi
          break
          ;;
      esac
    done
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
  export TEST_USE_DISPLAY=1 # see tools/wine-session.sh
else
  unset TEST_USE_DISPLAY # wine-session.sh starts a private Xvfb and stops it afterwards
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

# Shared settings of the scripts in tools/. Source it; it sets REPO, BUILD_DIR, WINEPREFIX, WINE.
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$REPO/$BUILD_DIR ;; esac
# The scripts make, seal and (when it is unfinished) delete the prefix, so one inherited from the
# environment (a user's ~/.wine, say) is never taken: only a prefix inside the build tree, such as
# the demo's private copy, may be chosen by the caller.
case "${WINEPREFIX:-}" in
  */../* | */..) WINEPREFIX=$BUILD_DIR/wineprefix ;;
  "$BUILD_DIR"/?*) ;;
  *) WINEPREFIX=$BUILD_DIR/wineprefix ;;
esac
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's Mono and Gecko installers would otherwise be offered in a dialog while the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine's 64-bit loader, from PATH or else where distributions and Wine's own packages put it
# (Debian keeps wine64 out of PATH, in /usr/lib/wine), and the server beside it. Found afresh by
# every script, since tools/setup-deps.sh may install Wine after a script has started.
find_wine() {
  local candidate
  for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64 \
    /usr/lib/x86_64-linux-gnu/wine/wine64 /opt/wine-stable/bin/wine64 /usr/local/bin/wine64 \
    "$(command -v wine 2>/dev/null)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { echo "$candidate"; return; }
  done
  echo /usr/lib/wine/wine64
}
find_wineserver() {
  local candidate
  for candidate in "$(dirname "$(readlink -f "$WINE")")/wineserver" "$(command -v wineserver 2>/dev/null)" \
    /usr/lib/wine/wineserver /usr/lib64/wine/wineserver /opt/wine-stable/bin/wineserver; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { echo "$candidate"; return; }
  done
  echo /usr/lib/wine/wineserver
}
WINE=$(find_wine)
WINESERVER=$(find_wineserver)
# The drive through which programs in the prefix see the build tree; the prefix has no other
# window onto the machine's files.
BUILD_DRIVE=t:
# Wine's processes get a home of their own inside the build tree, so nothing Wine creates on its
# own initiative can point into the real home folder.
export WINE_HOME=$BUILD_DIR/winehome

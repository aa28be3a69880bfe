#!/usr/bin/env bash
# Runs a Windows program of the build tree in the build tree's sealed prefix:
#   wine-run.sh <program.exe> [arguments...]
# CTest uses it as the cross-compiling emulator. The program is started through the T: drive,
# the prefix's only view of the build tree. A GoogleTest run whose filter names "Dpi144" (the
# tests written for 144 dpi, e.g. a suite instantiated as Dpi144/...) runs in the 144 dpi copy of
# the prefix instead.
set -u
program=$1
shift
case "$program" in /*) ;; *) program=$PWD/$program ;; esac
BUILD_DIR=${BUILD_DIR:-$(cd "$(dirname "$program")" && pwd)}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
for argument in "$@"; do
  case "$argument" in
    --gtest_filter=*Dpi144*)
      if [ "$WINEPREFIX" = "$BUILD_DIR/wineprefix" ]; then
        # Wine would make a new prefix, not sealed, where none is: only the finished copy will do.
        if [ ! -f "$BUILD_DIR/wineprefix-144/.dpi144" ]; then
          echo "wine-run.sh: no 144 dpi prefix yet; tools/wine-prefix.sh makes it" >&2
          exit 2
        fi
        export WINEPREFIX=$BUILD_DIR/wineprefix-144
      fi
      ;;
  esac
done
# Only in a prefix that tools/wine-prefix.sh made and sealed: anywhere else Wine would make an
# ordinary prefix on the spot, with drive Z: onto the machine's / and the profile's folders linked
# into $HOME, and a faulty test could delete the machine's files through them. And only inside a
# session of tools/wine-session.sh, so that window tests take no display but its own.
refuse() {
  echo "wine-run.sh: $1. Run the tests with tools/test.sh [ctest arguments] (build-clang/: tools/test-clang.sh)," \
    "which makes the sealed prefix and runs them in a session; one program with" \
    "tools/wine-session.sh tools/wine-run.sh <program.exe>" >&2
  exit 2
}
[ -f "$WINEPREFIX/.sealed" ] || refuse "$WINEPREFIX is no sealed test prefix"
for drive in "$WINEPREFIX"/dosdevices/?:; do
  case "$(basename "$drive")" in
    c: | "$BUILD_DRIVE" | "?:") ;;
    *) refuse "$WINEPREFIX has drive $(basename "$drive") onto the machine's files" ;;
  esac
done
if [ -z "${WINE_SESSION_DISPLAY:-}" ] || [ "${DISPLAY:-}" != "$WINE_SESSION_DISPLAY" ]; then
  refuse "not inside a test session"
fi
relative=${program#"$BUILD_DIR"/}
if [ "$relative" = "$program" ]; then
  echo "wine-run.sh: $program is outside the build tree $BUILD_DIR" >&2
  exit 2
fi
cd "$BUILD_DIR"
# Every process a test starts inherits Wine's standard output and error. One that outlives the test
# (a child the test could not end in time) would keep CTest's pipe open until CTest's time-out,
# although the test itself has long finished. The program's output goes through a file instead,
# which CTest gets once the program has ended.
output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
# Now and then, with many processes starting at once, Wine fails to bring a process up at all: it
# ends at once with a failure code and has printed nothing (every test program prints its runner's
# lines first). That is no result of the program's; it gets two more starts.
for attempt in 1 2 3; do
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\${relative//\//\\}" "$@" </dev/null >"$output" 2>&1
  status=$?
  [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 3 ] || {
    echo "wine-run.sh: Wine ended the program with code $status before it printed anything; starting it again" >&2
    echo "$(date +%T) $relative $* (code $status)" >>"$BUILD_DIR/wine-retries.log"
    continue
  }
  break
done
cat "$output"
rm -f "$output"
exit $status

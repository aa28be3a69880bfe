#!/usr/bin/env bash
# Builds and runs every benchmark under Wine:  [DPI=144] tools/bench.sh [name-pattern]
# The benchmarks run in a private copy of the sealed test prefix (build/wineprefix-bench, made
# afresh on every run, so the tests' prefix never holds a sample installation) into which a sample
# per-user installation is seeded: the start-up and slide benchmarks open the uninstaller's window
# on it, as a double-click would. Each benchmark prints its own figures; the summary at the end
# gathers their main ones (the lines a benchmark prints as "summary: ...") and the executable's
# size. DPI=144 runs them at 150 % scaling instead: the copy is then made of the test prefix's
# 144 dpi twin (build/wineprefix-144, into build/wineprefix-bench-144).
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
# Only the benchmarks and what they start: the tests need not be built to measure.
"$REPO/tools/build.sh" bench/all uninstaller demo_installation || exit 1
pattern=${1:-}

"$REPO/tools/wine-prefix.sh" || exit 1
bench_prefix=$BUILD_DIR/wineprefix-bench
source_prefix=$WINEPREFIX
case "${DPI:-96}" in
  96) ;;
  144)
    bench_prefix=$BUILD_DIR/wineprefix-bench-144
    source_prefix=$BUILD_DIR/wineprefix-144
    [ -f "$source_prefix/.dpi144" ] || { echo "bench.sh: no 144 dpi prefix ($source_prefix)" >&2; exit 1; }
    ;;
  *) echo "bench.sh: DPI is 96 or 144" >&2; exit 2 ;;
esac
rm -rf "$bench_prefix"
cp -a "$source_prefix" "$bench_prefix"
export WINEPREFIX=$bench_prefix

log=$(mktemp "${TMPDIR:-/tmp}/bench.XXXXXX")
trap 'rm -f "$log"' EXIT
"$REPO/tools/wine-session.sh" bash -c '
  source "$2/tools/common.sh"
  cd "$BUILD_DIR"
  HOME=$WINE_HOME "$WINE" "$BUILD_DRIVE\\demo_installation.exe" seed >/dev/null ||
    { echo "bench.sh: cannot seed the sample installation" >&2; exit 1; }
  status=0
  for exe in "$BUILD_DIR"/bench_*.exe; do
    [ -e "$exe" ] || continue
    case "$(basename "$exe")" in *"$1"*) ;; *) continue ;; esac
    echo "== $(basename "$exe" .exe)"
    "$2/tools/wine-run.sh" "$exe" || status=1
  done
  exit $status' _ "$pattern" "$REPO" | tee "$log"
status=${PIPESTATUS[0]}

exe=$BUILD_DIR/uninstaller.exe
nm=x86_64-w64-mingw32-nm
if "$nm" "$exe" 2>&1 | grep -q 'no symbols'; then symbols="stripped"; else symbols="NOT stripped (has a symbol table)"; fi
echo
echo "== Summary (${DPI:-96} dpi)"
# The main figures first: start-up and its ratio, the slide, the working set and the size.
sed -n 's/^summary: /  /p' "$log" | awk '
  { rank = 9 }
  /start-up/ { rank = 1 } /at rest/ { rank = 2 } /phases/ { rank = 2 } /page slide/ { rank = 3 } /working set/ { rank = 4 }
  /executable/ { rank = 5 }
  { print rank "\t" NR "\t" $0 }' | sort -n -k1,1 -k2,2 | cut -f3-
awk -v bytes="$(stat -c %s "$exe")" -v symbols="$symbols" \
  'BEGIN { printf "  uninstaller.exe: %d bytes (%.2f MB), %s\n", bytes, bytes / 1048576, symbols }'
# What the image is made of, from the linker's map of the Release link (cmake/SmallRelease.cmake).
if [ -f "$BUILD_DIR/uninstaller.map" ]; then
  echo "  the image by part (bytes kept by the linker; code, read-only data, unwind tables):"
  python3 "$REPO/tools/image-parts.py" "$BUILD_DIR/uninstaller.map" | sed 's/^/  /'
fi
exit "$status"

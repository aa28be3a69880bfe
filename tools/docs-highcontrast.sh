#!/usr/bin/env bash
# The documentation's pictures in the system's high-contrast mode ("High Contrast Black"), switched
# on in the build tree's test prefix by its settings (build/high_contrast.exe) and off again
# afterwards, whatever happens in between:
#   docs/gallery-highcontrast.png          the gallery
#   tools/docs-highcontrast.sh
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
shots=$BUILD_DIR/screenshots
mkdir -p "$shots" "$REPO/docs"
rm -f "$shots/gallery-highcontrast.png"
"$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"
  cd "$BUILD_DIR"
  run() { HOME=$WINE_HOME "$WINE" "$@" </dev/null; }
  trap "run \"$BUILD_DRIVE\\\\high_contrast.exe\" off" EXIT
  run "$BUILD_DRIVE\\high_contrast.exe" on || exit 1
  run "$BUILD_DRIVE\\gallery.exe" -screenshot "$BUILD_DRIVE\\screenshots\\gallery-highcontrast.png" -close
' _ "$REPO"
status=$?
if [ ! -s "$shots/gallery-highcontrast.png" ]; then
  echo "docs-highcontrast.sh: the gallery saved no screenshot (exit $status)" >&2
  exit 1
fi
cp "$shots/gallery-highcontrast.png" "$REPO/docs/gallery-highcontrast.png"
echo "docs/ updated: gallery-highcontrast.png"

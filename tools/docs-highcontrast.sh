#!/usr/bin/env bash
# The documentation's pictures in the system's high-contrast mode ("High Contrast Black"):
#   docs/gallery-highcontrast.png          the gallery
#   docs/wizard-welcome-highcontrast.png   the uninstaller's Welcome page, on a seeded installation
# The mode is switched on by its settings (build/high_contrast.exe) in a private copy of the sealed
# test prefix, as the demo does (tools/run.sh), so neither the mode nor the seeded installation
# reaches the prefix the tests run in; the mode is switched off again before the copy is dropped.
#   tools/docs-highcontrast.sh
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
"$REPO/tools/build.sh" || exit 1
"$REPO/tools/wine-prefix.sh" || exit 1
shots=$BUILD_DIR/screenshots
mkdir -p "$shots" "$REPO/docs"
pictures=(gallery-highcontrast.png wizard-welcome-highcontrast.png)
for picture in "${pictures[@]}"; do rm -f "$shots/$picture"; done

private_prefix=$BUILD_DIR/wineprefix-highcontrast
rm -rf "$private_prefix"
cp -a "$WINEPREFIX" "$private_prefix"
trap 'rm -rf "$private_prefix"' EXIT

WINEPREFIX=$private_prefix "$REPO/tools/wine-session.sh" bash -c '
  source "$1/tools/common.sh"
  cd "$BUILD_DIR"
  run() { HOME=$WINE_HOME "$WINE" "$@" </dev/null; }
  trap "run \"$BUILD_DRIVE\\\\high_contrast.exe\" off" EXIT
  run "$BUILD_DRIVE\\high_contrast.exe" on || exit 1
  run "$BUILD_DRIVE\\gallery.exe" -screenshot "$BUILD_DRIVE\\screenshots\\gallery-highcontrast.png" -close
  run "$BUILD_DRIVE\\demo_installation.exe" seed >/dev/null || exit 1
  run "$BUILD_DRIVE\\window_screenshot.exe" "$BUILD_DRIVE\\screenshots\\wizard-welcome-highcontrast.png" \
    "$BUILD_DRIVE\\uninstaller.exe"
' _ "$REPO"
status=$?
for picture in "${pictures[@]}"; do
  if [ ! -s "$shots/$picture" ]; then
    echo "docs-highcontrast.sh: no $picture was saved (exit $status)" >&2
    exit 1
  fi
  cp "$shots/$picture" "$REPO/docs/$picture"
done
echo "docs/ updated: ${pictures[*]}"

#!/usr/bin/env bash
# Regenerates the documentation's pictures (committed under docs/, shown in the README): the gallery
# and the message and error dialogs, each in the light and the dark theme. Builds, runs the screen
# tests that show them (they save what the screen shows into build/screenshots) and copies those.
#   tools/docs-screenshots.sh
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
shots=$BUILD_DIR/screenshots
rm -f "$shots"/gallery-light.png "$shots"/gallery-dark.png "$shots"/Docs-*.png
"$REPO/tools/test.sh" -R '^GalleryTest\.|DialogScreenTest.TheDialogAndTheErrorDialogTakeTheLightAndTheDarkTheme' ||
  exit 1
mkdir -p "$REPO/docs"
copy() {
  if [ ! -s "$1" ]; then
    echo "docs-screenshots.sh: the tests saved no $1" >&2
    exit 1
  fi
  cp "$1" "$REPO/docs/$2"
}
for theme in light dark; do
  copy "$shots/gallery-$theme.png" "gallery-$theme.png"
done
"$REPO/tools/docs-highcontrast.sh" || exit 1
for name in dialog-light dialog-dark error-dialog-light error-dialog-dark; do
  copy "$shots/Docs-$name.png" "$name.png"
done
echo "docs/ updated: gallery-light.png gallery-dark.png dialog-light.png dialog-dark.png error-dialog-light.png error-dialog-dark.png"

#!/usr/bin/env bash
# Regenerates the documentation's pictures (committed under docs/, shown in the README): the gallery
# (also with its menu open), the message and error dialogs, and every page of the uninstaller's
# wizard, each in the light and the dark theme. Builds, runs the screen tests that show them (they
# save what the screen shows into build/screenshots) and copies those.
#   tools/docs-screenshots.sh
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
shots=$BUILD_DIR/screenshots
rm -f "$shots"/gallery-light.png "$shots"/gallery-dark.png "$shots"/gallery-menu.png "$shots"/Docs-*.png
"$REPO/tools/test.sh" -R \
  '^GalleryTest\.|DialogScreenTest.TheDialogAndTheErrorDialogTakeTheLightAndTheDarkTheme|WizardScreenshots\.' ||
  exit 1
mkdir -p "$REPO/docs"
copied=()
copy() {
  if [ ! -s "$1" ]; then
    echo "docs-screenshots.sh: the tests saved no $1" >&2
    exit 1
  fi
  cp "$1" "$REPO/docs/$2"
  copied+=("$2")
}
for theme in light dark; do
  copy "$shots/gallery-$theme.png" "gallery-$theme.png"
done
copy "$shots/gallery-menu.png" "gallery-menu.png"
"$REPO/tools/docs-highcontrast.sh" || exit 1
for name in dialog-light dialog-dark error-dialog-light error-dialog-dark; do
  copy "$shots/Docs-$name.png" "$name.png"
done
for page in welcome processes uninstall success error; do
  for theme in light dark; do
    copy "$shots/Docs-wizard-$page-$theme.png" "wizard-$page-$theme.png"
  done
done
echo "docs/ updated: ${copied[*]}"

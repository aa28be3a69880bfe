#!/usr/bin/env bash
# Regenerates the gallery's screenshots in both themes and copies them into docs/ (committed, shown
# in the README): builds, runs the gallery's screen test, which saves build/screenshots/gallery-light.png
# and gallery-dark.png, and copies those two.
set -u
source "$(dirname "$0")/common.sh"
export BUILD_DIR
rm -f "$BUILD_DIR/screenshots/gallery-light.png" "$BUILD_DIR/screenshots/gallery-dark.png"
"$REPO/tools/test.sh" -R '^GalleryTest\.' || exit 1
mkdir -p "$REPO/docs"
for theme in light dark; do
  shot=$BUILD_DIR/screenshots/gallery-$theme.png
  if [ ! -s "$shot" ]; then
    echo "docs-screenshots.sh: the test saved no $shot" >&2
    exit 1
  fi
  cp "$shot" "$REPO/docs/gallery-$theme.png"
done
echo "docs/gallery-light.png and docs/gallery-dark.png updated"

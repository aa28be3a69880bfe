#!/usr/bin/env bash
# Makes the documentation's pictures of the message dialog and the error dialog, in the light and
# the dark theme: runs the screen test that shows them (it saves what the screen shows into
# build/screenshots) and copies those screenshots into docs/.
#   tools/docs-screenshots.sh
set -eu
source "$(dirname "$0")/common.sh"
shots=$BUILD_DIR/screenshots
rm -f "$shots"/Docs-*.png
"$REPO/tools/test.sh" -R 'DialogScreenTest.TheDialogAndTheErrorDialogTakeTheLightAndTheDarkTheme'
mkdir -p "$REPO/docs"
for name in dialog-light dialog-dark error-dialog-light error-dialog-dark; do
  cp "$shots/Docs-$name.png" "$REPO/docs/$name.png"
done
echo "docs/: dialog-light.png dialog-dark.png error-dialog-light.png error-dialog-dark.png"

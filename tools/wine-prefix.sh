#!/usr/bin/env bash
# Makes the build tree's private Wine prefix, once, and seals it off from the machine.
# Wine links the profile's Desktop, Documents and similar folders to $HOME and maps Z: to /;
# a faulty recursive delete in a test could then erase the machine's files. The sealed prefix has
# real profile folders, no Z:, and one drive (T:) that shows only the build tree.
set -eu
source "$(dirname "$0")/common.sh"
marker=$WINEPREFIX/.sealed
if [ -f "$marker" ]; then
  exit 0
fi
rm -rf "$WINEPREFIX"
mkdir -p "$WINE_HOME"
echo "Making the Wine prefix $WINEPREFIX"
HOME=$WINE_HOME DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1
HOME=$WINE_HOME "$WINESERVER" -w

# Real folders instead of links out of the prefix.
find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type l | while read -r link; do
  rm -f "$link"
  mkdir -p "$link"
done
for device in "$WINEPREFIX"/dosdevices/*; do
  name=$(basename "$device")
  [ "$name" = "c:" ] || rm -f "$device"
done
ln -s "$BUILD_DIR" "$WINEPREFIX/dosdevices/$BUILD_DRIVE"

cat > "$WINEPREFIX/drive_c/seal.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="DejaVu Sans"
"Segoe UI Semibold"="DejaVu Sans"
"Segoe UI Bold"="DejaVu Sans"
"Segoe UI Light"="DejaVu Sans"
REG
HOME=$WINE_HOME DISPLAY= "$WINE" regedit /S 'C:\seal.reg' >/dev/null 2>&1
rm -f "$WINEPREFIX/drive_c/seal.reg"
HOME=$WINE_HOME "$WINESERVER" -w
touch "$marker"

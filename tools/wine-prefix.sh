#!/usr/bin/env bash
# Makes the build tree's private Wine prefix, once, and seals it off from the machine.
# Wine links the profile's Desktop, Documents and similar folders to $HOME and maps Z: to /;
# a faulty recursive delete in a test could then erase the machine's files. The sealed prefix has
# real profile folders, no Z:, and one drive (T:) that shows only the build tree.
set -eu
source "$(dirname "$0")/common.sh"
marker=$WINEPREFIX/.sealed

# Real folders instead of links out of the prefix, at any depth (the Templates folder sits deep
# inside AppData), and no drive but C: and the build tree's. Cheap and idempotent, so it runs on
# every session: Wine adds devices of its own at start-up, and a prefix sealed by an older version
# of this script gets the same treatment.
seal_files() {
  find "$WINEPREFIX/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
    rm -f "$link"
    mkdir -p "$link"
  done
  for device in "$WINEPREFIX"/dosdevices/*; do
    [ -e "$device" ] || [ -L "$device" ] || continue
    case "$(basename "$device")" in
      c: | "$BUILD_DRIVE") ;;
      *) rm -f "$device" ;;
    esac
  done
  ln -sfn "$BUILD_DIR" "$WINEPREFIX/dosdevices/$BUILD_DRIVE"
}

if [ -f "$marker" ]; then
  seal_files
  exit 0
fi
rm -rf "$WINEPREFIX"
mkdir -p "$WINE_HOME"
echo "Making the Wine prefix $WINEPREFIX"
HOME=$WINE_HOME DISPLAY= "$WINE" wineboot -i >/dev/null 2>&1
HOME=$WINE_HOME "$WINESERVER" -w

seal_files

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

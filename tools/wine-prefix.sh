#!/usr/bin/env bash
# Makes the build tree's private Wine prefix, once, and seals it off from the machine.
# Wine links the profile's Desktop, Documents and similar folders to $HOME and maps Z: to /;
# a faulty recursive delete in a test could then erase the machine's files. The sealed prefix has
# real profile folders, no Z:, and one drive (T:) that shows only the build tree.
# Every prefix gets the test fonts and unmanaged windows; the build tree's own prefix also gets a
# copy of it that runs at 144 dpi (build/wineprefix-144; tools/wine-run.sh starts the tests whose
# names hold "Dpi144" in it).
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

# The 144 dpi prefix is a copy of the finished 96 dpi one, made again whenever that one changed.
# Wine 8 takes the system dpi from HKCU\Control Panel\Desktop LogPixels when a process starts;
# GetDpiForSystem, GetDpiForWindow and the screen's LOGPIXELSX all follow it.
make_dpi_copy() {
  local copy=$BUILD_DIR/wineprefix-144
  local version
  version=$( (cat "$marker" "$WINEPREFIX/.test-fonts" && ls "$WINEPREFIX"/.unmanaged-windows "$WINEPREFIX"/.keyboard-cues) 2>/dev/null |
    sha1sum | cut -c1-40)
  [ -f "$copy/.dpi144" ] && [ "$(cat "$copy/.dpi144")" = "$version" ] && return 0
  echo "Making the 144 dpi Wine prefix $copy"
  rm -rf "$copy"
  cp -a "$WINEPREFIX" "$copy"
  WINEPREFIX=$copy HOME=$WINE_HOME DISPLAY= "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d 144 /f >/dev/null 2>&1
  WINEPREFIX=$copy HOME=$WINE_HOME "$WINESERVER" -w
  echo "$version" >"$copy/.dpi144"
}

# Under Xvfb no window manager answers Wine, and every managed window that is hidden or closed
# waits 2 s for one; unmanaged, Wine handles its windows itself and hides them at once.
unmanaged_windows() {
  local stamp=$WINEPREFIX/.unmanaged-windows
  [ -f "$stamp" ] && return 0
  HOME=$WINE_HOME DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  HOME=$WINE_HOME "$WINESERVER" -w
  touch "$stamp"
}

# Wine shows keyboard focus lines always (the "underline access keys" user preference is on in a
# new prefix); Windows, as it is installed, shows them only once the keyboard has been used. The
# test prefix behaves as Windows does, so what the tests and screenshots see is what users see.
windows_keyboard_cues() {
  local stamp=$WINEPREFIX/.keyboard-cues
  [ -f "$stamp" ] && return 0
  HOME=$WINE_HOME DISPLAY= "$WINE" reg add 'HKCU\Control Panel\Desktop' /v UserPreferencesMask \
    /t REG_BINARY /d 1000028012000000 /f >/dev/null 2>&1
  HOME=$WINE_HOME "$WINESERVER" -w
  touch "$stamp"
}

finish() {
  unmanaged_windows
  windows_keyboard_cues
  "$REPO/tools/test-fonts.sh"
  if [ "$WINEPREFIX" = "$BUILD_DIR/wineprefix" ]; then
    make_dpi_copy
  fi
}

if [ -f "$marker" ]; then
  seal_files
  finish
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
REG
HOME=$WINE_HOME DISPLAY= "$WINE" regedit /S 'C:\seal.reg' >/dev/null 2>&1
rm -f "$WINEPREFIX/drive_c/seal.reg"
HOME=$WINE_HOME "$WINESERVER" -w
date +%s >"$marker"
finish

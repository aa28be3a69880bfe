#!/usr/bin/env bash
# Gives the prefix the fonts the tests need and Wine lacks (see tools/make-test-fonts.py): a stand-in
# "Segoe Fluent Icons" and bold faces under the names "Segoe UI Semibold" and "Segoe UI Bold".
# Wine's own "Marlett" (Debian's fonts-wine), which draws the caption buttons of a window frame,
# is not found where Debian puts it; the prefix gets a copy.
# They go into the prefix's Fonts folder and its font list in the registry, as an installed font
# would on Windows; GDI and GDI+ both enumerate them. Runs again whenever the font script changed.
# The product never ships or needs a font: this is the test prefix's stand-in for a Windows desktop.
set -eu
source "$(dirname "$0")/common.sh"
generator=$REPO/tools/make-test-fonts.py
stamp=$WINEPREFIX/.test-fonts
version=$(sha1sum "$generator" "$0" | sha1sum | cut -c1-40)
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && exit 0

if ! /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  echo "Installing: python3-fonttools"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq python3-fonttools >/dev/null 2>&1 || {
    apt-get update -qq
    apt-get install -y -qq python3-fonttools >/dev/null
  }
fi
fonts=$BUILD_DIR/testfonts
mkdir -p "$fonts"
/usr/bin/python3 "$generator" "$fonts"
cp -f "$fonts"/TestIcons.ttf "$fonts"/TestSemibold.ttf "$fonts"/TestBold.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
cp -f /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# The bold faces replace the replacements that lent the regular "DejaVu Sans" to the heading names.
cat > "$WINEPREFIX/drive_c/test-fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"Segoe Fluent Icons (TrueType)"="TestIcons.ttf"
"Segoe UI Semibold (TrueType)"="TestSemibold.ttf"
"Segoe UI Bold (TrueType)"="TestBold.ttf"
"Marlett (TrueType)"="marlett.ttf"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI Semibold"=-
"Segoe UI Bold"=-
REG
HOME=$WINE_HOME DISPLAY= "$WINE" regedit /S 'C:\test-fonts.reg' >/dev/null 2>&1
rm -f "$WINEPREFIX/drive_c/test-fonts.reg"
HOME=$WINE_HOME "$WINESERVER" -w
echo "$version" >"$stamp"

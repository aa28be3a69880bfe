#!/usr/bin/env bash
# Gives the prefix the fonts the tests need and Wine lacks (see tools/make-test-fonts.py): "Segoe UI"
# regular and bold and "Segoe UI Semibold" with Segoe UI's metrics, and a stand-in "Segoe Fluent Icons".
# Segoe UI's metrics come from the npm package @capsizecss/metrics; @capsizecss/unpack then reads
# them back from the generated files, and set-up stops when one differs. Both packages live in
# $BUILD_DIR/font-tools, never in the repository.
# Wine's own "Marlett" (Debian's fonts-wine), which draws the caption buttons of a window frame,
# is not found where Debian puts it; the prefix gets a copy.
# They go into the prefix's Fonts folder and its font list in the registry, as an installed font
# would on Windows; GDI and GDI+ both enumerate them. Runs again whenever one of the font scripts
# changed. The product never ships or needs a font: this is the test prefix's stand-in for a
# Windows desktop.
set -eu
source "$(dirname "$0")/common.sh"
generator=$REPO/tools/make-test-fonts.py
metrics_script=$REPO/tools/font-metrics.mjs
stamp=$WINEPREFIX/.test-fonts
version=$(sha1sum "$generator" "$metrics_script" "$0" | sha1sum | cut -c1-40)
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && exit 0

# The packages whose figures the stand-ins are made to and checked against.
metrics_packages=(@capsizecss/metrics@4.4.0 @capsizecss/unpack@4.0.1)

install_packages() {
  echo "Installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$@" >/dev/null 2>&1 || {
    apt-get update -qq
    apt-get install -y -qq "$@" >/dev/null
  }
}
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || install_packages python3-fonttools
[ -f /usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf ] || install_packages fonts-open-sans
command -v node >/dev/null && command -v npm >/dev/null || install_packages nodejs npm

tools=$BUILD_DIR/font-tools
mkdir -p "$tools"
for package in "${metrics_packages[@]}"; do
  name=${package%@*}
  installed=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$tools/node_modules/$name/package.json" 2>/dev/null || true)
  if [ "$installed" != "${package##*@}" ]; then
    echo "Installing into $tools: ${metrics_packages[*]}"
    npm install --prefix "$tools" --no-save --no-package-lock --no-audit --no-fund --loglevel=error \
      "${metrics_packages[@]}" >/dev/null
    break
  fi
done
# Node finds the packages from the script's own folder.
cp -f "$metrics_script" "$tools/"
node "$tools/font-metrics.mjs" targets "$tools/segoe-ui.json"

fonts=$BUILD_DIR/testfonts
mkdir -p "$fonts"
/usr/bin/python3 "$generator" "$fonts" "$tools/segoe-ui.json"
node "$tools/font-metrics.mjs" check "$tools/segoe-ui.json" 400="$fonts/TestSegoeUI.ttf" \
  600="$fonts/TestSemibold.ttf" 700="$fonts/TestSegoeUIBold.ttf" >"$tools/check.log" || {
  cat "$tools/check.log" >&2
  echo "test-fonts.sh: the stand-in fonts do not have Segoe UI's metrics" >&2
  exit 1
}
windows_fonts=$WINEPREFIX/drive_c/windows/Fonts
# Wine loads every file of the Fonts folder: the DejaVu-based faces of earlier set-ups must go.
rm -f "$windows_fonts/TestBold.ttf"
cp -f "$fonts"/TestIcons.ttf "$fonts"/TestSegoeUI.ttf "$fonts"/TestSemibold.ttf "$fonts"/TestSegoeUIBold.ttf \
  "$windows_fonts/"
cp -f /usr/share/wine/fonts/marlett.ttf "$windows_fonts/"

# As on Windows, "Segoe UI Bold" is the bold face of the family "Segoe UI", found by its full name.
# The font replacements that lent DejaVu Sans to the Segoe names in earlier set-ups go.
cat > "$WINEPREFIX/drive_c/test-fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"Segoe Fluent Icons (TrueType)"="TestIcons.ttf"
"Segoe UI (TrueType)"="TestSegoeUI.ttf"
"Segoe UI Bold (TrueType)"="TestSegoeUIBold.ttf"
"Segoe UI Semibold (TrueType)"="TestSemibold.ttf"
"Marlett (TrueType)"="marlett.ttf"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"=-
"Segoe UI Semibold"=-
"Segoe UI Bold"=-
"Segoe UI Light"="Segoe UI"
REG
HOME=$WINE_HOME DISPLAY= "$WINE" regedit /S 'C:\test-fonts.reg' >/dev/null 2>&1
rm -f "$WINEPREFIX/drive_c/test-fonts.reg"
HOME=$WINE_HOME "$WINESERVER" -w
echo "$version" >"$stamp"

#!/usr/bin/env bash
# Checks that an executable is a self-contained 64-bit GUI program: PE32+, Windows GUI subsystem,
# a manifest, and imports only from DLLs that ship with Windows.
# usage: check-imports.sh <objdump> <exe>
set -u
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

grep -q 'Magic[[:space:]]*020b' <<<"$headers" || fail "not a PE32+ image"
grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || fail "not a Windows GUI subsystem image"

system_dlls=' kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
 comctl32.dll comdlg32.dll shlwapi.dll msvcrt.dll gdiplus.dll msimg32.dll uxtheme.dll dwmapi.dll
 windowscodecs.dll psapi.dll version.dll ntdll.dll propsys.dll '
while read -r dll; do
  name=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  [[ "$system_dlls" == *" $name "* ]] || fail "imports $dll, which does not ship with Windows"
  echo "imports $name"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

for feature in 'Microsoft.Windows.Common-Controls' 'PerMonitorV2' 'asInvoker' 'longPathAware' \
               '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' '1f676c76-80e1-4239-95bb-83d0f6d0da78'; do
  LC_ALL=C grep -a -q -- "$feature" "$exe" || fail "manifest lacks $feature"
done

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
exit 1

#!/usr/bin/env bash
# Checks that an executable is a self-contained 64-bit GUI program that cannot be made to load a DLL
# from its own folder: PE32+, Windows GUI subsystem, a manifest, direct imports only from the
# KnownDLLs (which Windows always loads from the system folder), every other DLL delay-loaded and a
# system DLL, and the call that restricts run-time loading to the system folder.
# usage: check-imports.sh <objdump> <exe>
set -u
objdump=$1
exe=$2
nm=${objdump%objdump}nm
headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

grep -q 'Magic[[:space:]]*020b' <<<"$headers" || fail "not a PE32+ image"
grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || fail "not a Windows GUI subsystem image"

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10 and 11, without the
# emulation layers; ntdll.dll is always mapped from the system folder before anything else.
known_dlls=' advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll difxapi.dll gdi32.dll
 imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ole32.dll oleaut32.dll
 psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll
 wldap32.dll ws2_32.dll ntdll.dll '
# System DLLs that are not KnownDLLs: allowed only delay-loaded.
other_system_dlls=' comctl32.dll gdiplus.dll msimg32.dll uxtheme.dll dwmapi.dll windowscodecs.dll
 version.dll propsys.dll bcrypt.dll oleacc.dll '

known_dlls=" $(tr '\n' ' ' <<<"$known_dlls") "
other_system_dlls=" $(tr '\n' ' ' <<<"$other_system_dlls") "
lower() { tr '[:upper:]' '[:lower:]' <<<"$1"; }

while read -r dll; do
  name=$(lower "$dll")
  [[ "$known_dlls" == *" $name "* ]] || fail "imports $dll directly, which is not a KnownDLL"
  echo "imports $name"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

# The GNU linker leaves the delay-import directory of the header empty; the descriptors and the DLL
# names are found through the symbols the delay-load libraries define.
symbols=$("$nm" "$exe" 2>/dev/null)
[ -n "$symbols" ] || fail "no symbol table: the delay imports cannot be checked"
# The bytes at a virtual address up to the first zero, as text.
read_string() {
  local address=$1 hex
  hex=$("$objdump" -s --start-address=$((address)) --stop-address=$((address + 64)) "$exe" |
        sed -n 's/^ [0-9a-f]\{8,16\} \(\([0-9a-f]\{2,8\} \)\{1,4\}\).*/\1/p' | tr -d ' \n')
  local text='' i
  for ((i = 0; i + 1 < ${#hex}; i += 2)); do
    [ "${hex:i:2}" = 00 ] && break
    text+=$(printf "\\x${hex:i:2}")
  done
  printf '%s' "$text"
}
delay_count=0
while read -r library; do
  address=$(sed -n "s/^\([0-9a-f]*\) I __${library}_iname\$/\1/p" <<<"$symbols" | head -1)
  if [ -z "$address" ]; then
    fail "delay import $library: DLL name not found"
    continue
  fi
  dll=$(read_string "0x$address")
  name=$(lower "$dll")
  delay_count=$((delay_count + 1))
  [[ "$known_dlls$other_system_dlls" == *" $name "* ]] || fail "delay-loads $dll, which is no system DLL"
  echo "delay-loads $name"
done < <(sed -n 's/^[0-9a-f]* T __DELAY_IMPORT_DESCRIPTOR_\(.*\)$/\1/p' <<<"$symbols")

# Delay-loaded DLLs are safe only once the entry point has restricted the search to the system folder.
if [ "$delay_count" -gt 0 ]; then
  kernel32_imports=$(sed -n '/DLL Name: KERNEL32.dll/I,/^$/p' <<<"$headers")
  grep -q 'SetDefaultDllDirectories' <<<"$kernel32_imports" ||
    fail "delay-loads DLLs but never calls SetDefaultDllDirectories"
fi

for feature in 'Microsoft.Windows.Common-Controls' 'PerMonitorV2' 'asInvoker' 'longPathAware' \
               '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' '1f676c76-80e1-4239-95bb-83d0f6d0da78'; do
  LC_ALL=C grep -a -q -- "$feature" "$exe" || fail "manifest lacks $feature"
done

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
exit 1

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -eu
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 clang lld
          googletest wine64 wine fonts-wine xvfb fonts-dejavu-core imagemagick xdotool x11-utils python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12. As root it installs
# what is missing; otherwise it prints the command to run and stops.
set -euo pipefail

packages=(g++ clang libclang-rt-14-dev cmake make clang-format googletest libgtest-dev libbenchmark-dev g++-mingw-w64-i686 wine wine32:i386 zip unzip
          python3 python3-markdown chromium)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
[ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ] && exit 0

cmd="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run as root:" >&2
    echo "  $cmd" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
[ $need_i386 -eq 1 ] && dpkg --add-architecture i386
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

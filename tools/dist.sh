#!/usr/bin/env bash
# Builds the release package from a finished win32 build:
#   dist.sh BUILD_DIR OUT_DIR   ->   OUT_DIR/Varnholt-<version>.zip
# with the DLL, the sample settings file, the pilot's guide as Windows text,
# the licence and SHA256SUMS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
version=$(head -n 1 "$root/VERSION")
name=Varnholt-$version
stage=$out/$name

rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
cp "$build/Varnholt.dll" "$stage/"
# Notepad on older Windows wants CR LF line ends.
sed 's/$/\r/' "$root/docs/Varnholt-sample.cfg" > "$stage/Varnholt-sample.cfg"
sed 's/$/\r/' "$root/docs/user-guide.md" > "$stage/Varnholt-Guide.txt"
sed 's/$/\r/' "$root/LICENSE" > "$stage/LICENSE.txt"
(cd "$stage" && sha256sum Varnholt.dll Varnholt-sample.cfg Varnholt-Guide.txt LICENSE.txt > SHA256SUMS)
# Fixed times and order, so the same build gives the same zip.
find "$stage" -exec touch -d '2026-01-01 00:00:00 UTC' {} +
(cd "$out" && TZ=UTC zip -qX -r "$name.zip" "$name")
rm -rf "$stage"
echo "$out/$name.zip"

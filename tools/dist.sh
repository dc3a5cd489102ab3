#!/usr/bin/env bash
# Builds the release package of a release from a finished win32 build:
#   dist.sh BUILD_DIR OUT_DIR   ->   OUT_DIR/Varnholt-<version>.zip
# with the DLL, README.txt, the pilot's guide as one HTML page, the sample
# settings file, CHANGELOG.txt, the licence and SHA256SUMS. Prints the zip's
# path and its SHA-256.
#
# The same sources give the same zip, byte for byte, wherever they are
# packed: every file's time is SOURCE_DATE_EPOCH (by default the time of the
# last commit), entries go in in sorted order with fixed permissions, and
# the zip carries no owner, no extra time fields and no folder entries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
version=$(head -n 1 "$root/VERSION")
name=Varnholt-$version
stage=$out/$name
python=/usr/bin/python3  # Debian's, which has python3-markdown

# Only a release is packed (VERSION and the changelog's newest section name
# the same version, and the section its day), and only with a DLL that
# carries that version.
stop() { echo "dist.sh: no package made: $*" >&2; exit 1; }
bash "$root/tools/release.sh" --check >/dev/null || stop "the sources are not a release"
dll_version=$(i686-w64-mingw32-strings -el "$build/Varnholt.dll" | grep -A1 -x FileVersion | tail -n 1)
[ "$dll_version" = "$version" ] ||
    stop "$build/Varnholt.dll is version ${dll_version:-unknown}, VERSION says $version: build it again"

# Outside a git checkout (a source archive), the date this version has in
# CHANGELOG.md, and failing that a fixed date.
source_date() {
    local epoch
    epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
    if [ -z "$epoch" ]; then
        local day
        day=$(sed -n "s/^## $version (\([0-9-]*\)).*/\1/p" "$root/CHANGELOG.md" | head -n 1)
        epoch=$(date -u -d "${day:-2026-01-01} 00:00:00" +%s)
    fi
    echo "$epoch"
}
epoch=${SOURCE_DATE_EPOCH:-$(source_date)}

# Notepad before Windows 10 wants CR LF line ends.
crlf() { sed 's/\r*$/\r/' "$1"; }

rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
cp "$build/Varnholt.dll" "$stage/"
sed "s/@VERSION@/$version/g" "$root/docs/package-README.txt" | sed 's/\r*$/\r/' > "$stage/README.txt"
crlf "$root/docs/Varnholt-sample.cfg" > "$stage/Varnholt-sample.cfg"
crlf "$root/LICENSE" > "$stage/LICENSE.txt"
"$python" "$root/tools/render-docs.py" html "$root/docs/user-guide.md" "$stage/Varnholt-Guide.html" "$version"
"$python" "$root/tools/render-docs.py" text "$root/CHANGELOG.md" "$stage/CHANGELOG.txt"
files=$(cd "$stage" && LC_ALL=C ls)
{
    echo "# SHA-256 checksums of the files of $name."
    echo "# To check the DLL on Windows, run in a Command Prompt in this folder"
    echo "#   certutil -hashfile Varnholt.dll SHA256"
    echo "# and compare the hash it prints with the one beside Varnholt.dll below."
    echo "# Elsewhere, sha256sum -c SHA256SUMS checks them all."
    (cd "$stage" && sha256sum $files)
} | sed 's/$/\r/' > "$stage/SHA256SUMS"

chmod 0644 "$stage"/*
touch -d "@$epoch" "$stage"/*
rm -f "$out/$name.zip"
(cd "$out" && LC_ALL=C find "$name" -type f | LC_ALL=C sort |
     TZ=UTC zip -q -X -D -@ "$name.zip")
rm -rf "$stage"
echo "$out/$name.zip"
echo "SHA-256 $(sha256sum "$out/$name.zip" | cut -d' ' -f1)"

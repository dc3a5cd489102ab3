#!/usr/bin/env bash
# Builds the release package from this build and checks it as a pilot gets
# it: the files in it, their checksums, and that the DLL is the tested one,
# carrying the package's version.
set -euo pipefail
root=$1
build=$2
work=$build/dist-test
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
zip=$(bash "$root/tools/dist.sh" "$build" "$work")
version=$(head -n 1 "$root/VERSION")
[ "$(basename "$zip")" = "Varnholt-$version.zip" ] || fail "package named $(basename "$zip")"

mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
dir=$work/unpacked/Varnholt-$version
listing=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./Varnholt-$version/LICENSE.txt ./Varnholt-$version/SHA256SUMS ./Varnholt-$version/Varnholt-Guide.txt ./Varnholt-$version/Varnholt-sample.cfg ./Varnholt-$version/Varnholt.dll "
[ "$listing" = "$expected" ] || fail "package holds: $listing"

(cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
cmp -s "$dir/Varnholt.dll" "$build/Varnholt.dll" || fail "the DLL is not the one built and tested"
cmp -s <(tr -d '\r' < "$dir/Varnholt-Guide.txt") "$root/docs/user-guide.md" || fail "guide differs"

# The version resource holds the version as UTF-16 text, after its key.
strings=$(i686-w64-mingw32-strings -el "$dir/Varnholt.dll")
grep -A1 -x 'FileVersion' <<<"$strings" | tail -n 1 | grep -qx "$version" ||
    fail "FileVersion in the DLL is not $version"
grep -A1 -x 'ProductVersion' <<<"$strings" | tail -n 1 | grep -qx "$version" ||
    fail "ProductVersion in the DLL is not $version"
echo "ok: $(basename "$zip")"

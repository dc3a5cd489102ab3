#!/usr/bin/env bash
# Builds the release package from this build and checks it as a pilot gets
# it: the files in it, Windows line ends on its text files, the README and
# changelog wrapped for Notepad, the checksums and how to check them on
# Windows, that the DLL is the tested one and carries the package's version,
# and that the guide opens whole in a browser (check-guide.py).
set -euo pipefail
root=$1
build=$2
work=$build/dist-test
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
printed=$(bash "$root/tools/dist.sh" "$build" "$work")
zip=$(head -n 1 <<<"$printed")
version=$(head -n 1 "$root/VERSION")
[ "$(basename "$zip")" = "Varnholt-$version.zip" ] || fail "package named $(basename "$zip")"
grep -qx "SHA-256 $(sha256sum "$zip" | cut -d' ' -f1)" <<<"$printed" ||
    fail "dist.sh does not print the zip's SHA-256: $printed"

mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
dir=$work/unpacked/Varnholt-$version
listing=$(cd "$work/unpacked" && find . | sort | tr '\n' ' ')
expected=". ./Varnholt-$version"
for file in CHANGELOG.txt LICENSE.txt README.txt SHA256SUMS Varnholt-Guide.html \
            Varnholt-sample.cfg Varnholt.dll; do
    expected+=" ./Varnholt-$version/$file"
done
[ "$listing" = "$expected " ] || fail "package holds: $listing"
# The zip's own order is sorted too: part of packing the same way each time.
order=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$order" = "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" ] || fail "entries not sorted: $order"

# Every line of every text file ends in CR LF, and only there is a CR.
for file in CHANGELOG.txt LICENSE.txt README.txt SHA256SUMS Varnholt-Guide.html Varnholt-sample.cfg; do
    path=$dir/$file
    [ -s "$path" ] || fail "$file is empty"
    lines=$(wc -l < "$path")
    crlf=$(grep -c $'\r$' "$path" || true)
    crs=$(tr -cd '\r' < "$path" | wc -c)
    [ "$lines" -eq "$crlf" ] && [ "$crs" -eq "$lines" ] && [ "$(tail -c 2 "$path" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
        fail "$file: $lines lines, $crlf end in CR LF, $crs CRs"
done
for file in README.txt CHANGELOG.txt; do
    long=$(tr -d '\r' < "$dir/$file" | awk 'length > 78 { print FNR ": " $0 }')
    [ -z "$long" ] || fail "$file has lines over 78 columns: $long"
    LC_ALL=C grep -q '[^ -~]' <(tr -d '\r' < "$dir/$file") && fail "$file is not plain ASCII"
    grep -q '`\|^#' "$dir/$file" && fail "$file has Markdown marks left in it"
done

# The texts are the repository's, as Windows text.
cmp -s <(tr -d '\r' < "$dir/LICENSE.txt") "$root/LICENSE" || fail "LICENSE.txt differs"
cmp -s <(tr -d '\r' < "$dir/Varnholt-sample.cfg") "$root/docs/Varnholt-sample.cfg" ||
    fail "Varnholt-sample.cfg differs"
readme=$(tr -d '\r' < "$dir/README.txt")
grep -q "^Varnholt $version\$" <<<"$readme" || fail "README.txt does not name version $version"
grep -q '@VERSION@' <<<"$readme" && fail "README.txt has a placeholder left"
for needed in "Installing" "Removing" "MODULES" "Varnholt-Guide.html" "Properties" "Details" \
              "certutil -hashfile Varnholt.dll SHA256" \
              'C:\Program Files (x86)\Microsoft Games\Flight Simulator 9\Modules\' \
              'AppData\Local\VirtualStore\Program Files (x86)\' '%LOCALAPPDATA%\VirtualStore' \
              "It does not work in Flight Simulator X"; do
    grep -qF "$needed" <<<"$readme" || fail "README.txt does not tell '$needed'"
done
changes=$(tr -d '\r' < "$dir/CHANGELOG.txt")
for heading in Unreleased "$version"; do
    grep -q "^$heading\\b" <<<"$changes" || fail "CHANGELOG.txt has no section $heading"
done
# Each entry of CHANGELOG.md is there, without its Markdown marks.
while IFS= read -r entry; do
    grep -qF -- "$entry" <<<"$changes" || fail "CHANGELOG.txt lacks: $entry"
done < <(grep '^- ' "$root/CHANGELOG.md" | tr -d '`')

# SHA256SUMS: every other file, its checksum, and the Windows command.
sums=$(tr -d '\r' < "$dir/SHA256SUMS")
grep -q '^#.*certutil -hashfile Varnholt.dll SHA256' <<<"$sums" || fail "SHA256SUMS does not tell certutil"
summed=$(grep -v '^#' <<<"$sums" | awk '{ print $2 }' | tr '\n' ' ')
[ "$summed" = "CHANGELOG.txt LICENSE.txt README.txt Varnholt-Guide.html Varnholt-sample.cfg Varnholt.dll " ] ||
    fail "SHA256SUMS covers: $summed"
(cd "$dir" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS does not match"
cmp -s "$dir/Varnholt.dll" "$build/Varnholt.dll" || fail "the DLL is not the one built and tested"

# The version resource holds the version as UTF-16 text, after its key.
strings=$(i686-w64-mingw32-strings -el "$dir/Varnholt.dll")
grep -A1 -x 'FileVersion' <<<"$strings" | tail -n 1 | grep -qx "$version" ||
    fail "FileVersion in the DLL is not $version"
grep -A1 -x 'ProductVersion' <<<"$strings" | tail -n 1 | grep -qx "$version" ||
    fail "ProductVersion in the DLL is not $version"

/usr/bin/python3 "$root/tests/wine/check-guide.py" "$dir/Varnholt-Guide.html" "$root/docs/user-guide.md" "$work"
echo "ok: $(basename "$zip")"

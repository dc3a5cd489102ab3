#!/usr/bin/env bash
# Builds the release package from this build and checks it as a pilot gets
# it: the files in it, Windows line ends on its text files, the README and
# changelog wrapped for Notepad, the checksums and how to check them on
# Windows, that the DLL is the tested one and that the README, the changelog
# and the DLL all carry the package's version, and that the guide opens
# whole in a browser (check-guide.py). First, that dist.sh packs nothing
# but a release.
#
# Between releases (the changelog's newest section "Unreleased") the package
# is built from a copy of the sources made into the release that
# tools/release.sh would make of them today; at a release, from the sources
# themselves. Either way the package checked is one a release gives.
set -euo pipefail
root=$1
build=$2
work=$build/dist-test
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
# copy_sources FROM TO: what dist.sh reads, and dist.sh itself.
copy_sources() {
    mkdir -p "$2"
    cp -r "$1/VERSION" "$1/CHANGELOG.md" "$1/LICENSE" "$1/docs" "$1/tools" "$2/"
}
if bash "$root/tools/release.sh" --check >/dev/null 2>&1; then
    sources=$root
else
    sources=$work/release
    copy_sources "$root" "$sources"
    day=$(git -C "$root" log -1 --format=%cs 2>/dev/null || date -u +%F)
    bash "$sources/tools/release.sh" "$day" >/dev/null
fi
version=$(head -n 1 "$sources/VERSION")

# dist.sh refuses, with a message that says why, whatever is not a release,
# and a DLL of another version; each case on a copy of the release.
refusals=(
    "CHANGELOG.md|0,/^## /s//## Unreleased\n\n- Work in progress.\n\n## /|\"Unreleased\": this is work between releases"
    "CHANGELOG.md|0,/^## [0-9.]* (/s//## 9.9.9 (/|VERSION says $version, but the newest section"
    "VERSION|s/.*/9.9.9/|VERSION says 9.9.9, but the newest section"
    "CHANGELOG.md|0,/^\(## [0-9.]*\) (.*)\$/s//\1/|not \"$version (YYYY-MM-DD)\""
    "CHANGELOG.md|0,/^\(## [0-9.]*\) (.*)\$/s//\1 (2026-02-30)/|has no valid day"
    "VERSION CHANGELOG.md docs/user-guide.md|s/^\(## \)\?$version\b/\19.9.9/; s/\`$version\(\.0\)\?\`/\`9.9.9\1\`/g|Varnholt.dll is version $version, VERSION says 9.9.9"
    "docs/user-guide.md|s/\`$version\`/\`0.0.1\`/|the pilot's guide names the version as 0.0.1, $version, not $version"
)
for case in "${refusals[@]}"; do
    IFS='|' read -r files edit expected <<<"$case"
    copy=$work/refused
    rm -rf "$copy"
    copy_sources "$sources" "$copy"
    for file in $files; do sed -i "$edit" "$copy/$file"; done
    set +e
    message=$(bash "$copy/tools/dist.sh" "$build" "$copy/out" 2>&1)
    code=$?
    set -e
    [ $code -ne 0 ] || fail "dist.sh packs with '$edit' in $files"
    grep -qF -- "$expected" <<<"$message" || fail "dist.sh, with '$edit' in $files, says: $message"
    [ -z "$(find "$copy/out" -name '*.zip' 2>/dev/null)" ] || fail "dist.sh refused but left a zip"
done
rm -rf "$work/refused"

printed=$(bash "$sources/tools/dist.sh" "$build" "$work")
zip=$(head -n 1 <<<"$printed")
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
cmp -s <(tr -d '\r' < "$dir/LICENSE.txt") "$sources/LICENSE" || fail "LICENSE.txt differs"
cmp -s <(tr -d '\r' < "$dir/Varnholt-sample.cfg") "$sources/docs/Varnholt-sample.cfg" ||
    fail "Varnholt-sample.cfg differs"
readme=$(tr -d '\r' < "$dir/README.txt")
grep -q "^Varnholt $version\$" <<<"$readme" || fail "README.txt does not name version $version"
grep -q '@VERSION@' <<<"$readme" && fail "README.txt has a placeholder left"
for needed in "Installing" "Removing" "MODULES" "Varnholt-Guide.html" "Properties" "Details" \
              "certutil -hashfile Varnholt.dll SHA256" \
              'C:\Program Files (x86)\Microsoft Games\Flight Simulator 9\Modules\' \
              'AppData\Local\VirtualStore\Program Files (x86)\' '%LOCALAPPDATA%\VirtualStore' \
              "It does not work in Flight Simulator X" "Reporting a problem" "winver" "dir /o-d"; do
    grep -qF "$needed" <<<"$readme" || fail "README.txt does not tell '$needed'"
done
changes=$(tr -d '\r' < "$dir/CHANGELOG.txt")
# The newest section, the first one under the title, is this version's.
newest=$(sed -n '/^---*$/{x;p;q};x' <<<"$(sed '1,2d' <<<"$changes")")
[[ $newest =~ ^$version\ \([0-9]{4}-[0-9]{2}-[0-9]{2}\)$ ]] ||
    fail "the newest section of CHANGELOG.txt is '$newest', not $version and its day"
grep -qx 'Unreleased' <<<"$changes" && fail "CHANGELOG.txt has a section Unreleased"
# Each entry of CHANGELOG.md is there, without its Markdown marks.
while IFS= read -r entry; do
    grep -qF -- "$entry" <<<"$changes" || fail "CHANGELOG.txt lacks: $entry"
done < <(grep '^- ' "$sources/CHANGELOG.md" | tr -d '`')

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

# The guide's example of what the DLL's Properties show is the package's version.
grep -qF "<code>$version.0</code> and <code>$version</code>" "$dir/Varnholt-Guide.html" ||
    fail "the guide's example of the version in the DLL's Properties is not $version"
/usr/bin/python3 "$root/tests/wine/check-guide.py" "$dir/Varnholt-Guide.html" "$sources/docs/user-guide.md" "$work"
echo "ok: $(basename "$zip")"

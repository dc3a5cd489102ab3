#!/usr/bin/env bash
# The Wine prefixes of this build tree share the template's Wine files and
# nothing else (wine-run.sh):
#   check-prefixes.sh PREFIX_LIST
# For each prefix in the list: its libraries are the template's files (hard
# links, so the tree stays small), its registry files are its own (a setting
# made in one prefix is not made in all), no link leads into the template
# (its user's documents folder is its own), and it plays the Windows its
# name gives.
set -euo pipefail
list=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

count=0
while read -r prefix; do
    [ -n "$prefix" ] || continue
    template=$(dirname "$(dirname "$prefix")")/wineprefix-template
    [ -f "$prefix/.copied" ] || fail "$prefix is not made"
    for library in kernel32.dll shell32.dll user32.dll; do
        [ "$prefix/drive_c/windows/system32/$library" -ef "$template/drive_c/windows/system32/$library" ] ||
            fail "$prefix has a copy of $library of its own"
    done
    for registry in system.reg user.reg userdef.reg; do
        [ "$(stat -c %h "$prefix/$registry")" -eq 1 ] || fail "$prefix/$registry is shared"
    done
    # The tests make and remove their roots in the prefixes as this runs.
    links=$(find "$prefix" -ignore_readdir_race -type l \( -lname "$template/*" -o -lname "$template" \) |
            head -n 3)
    [ -z "$links" ] || fail "links into the template: $links"
    documents=$(find "$prefix/drive_c/users" -maxdepth 2 -name Documents | head -n 1)
    [ "$(realpath "$documents")" = "$(realpath "$prefix/home")" ] ||
        fail "$prefix's documents folder is $(realpath "$documents")"
    windows=$(basename "$prefix" | tr '-' '\n' | grep -x 'win98\|win2k\|winxp\|win10' || true)
    played=$(awk '/^\[/ { wine = ($1 == "[Software\\\\Wine]") }
                  wine && /^"Version"=/ { sub(/^"Version"="/, ""); sub(/"$/, ""); print }' "$prefix/user.reg")
    [ "$played" = "$windows" ] || fail "$prefix plays '$played', not '$windows'"
    count=$((count + 1))
done < "$list"
[ $count -ge 2 ] || fail "only $count prefixes in $list"
echo "ok: $count prefixes share the template's libraries and keep their registry and folders"

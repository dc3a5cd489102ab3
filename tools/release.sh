#!/usr/bin/env bash
# A release is one commit in which VERSION, the newest section of
# CHANGELOG.md and the pilot's guide's examples of the version name the same
# version, and that section its day:
#   release.sh DAY       turns the "Unreleased" section into the section of
#                        the version in VERSION, released on DAY (YYYY-MM-DD)
#   release.sh --check   prints "VERSION (DAY)" when the sources are a
#                        release; otherwise says why not and fails
# dist.sh packs only a release; docs/architecture.md, "Making a release",
# tells the steps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
changelog=$root/CHANGELOG.md
stop() { echo "release.sh: $*" >&2; exit 1; }

version=$(head -n 1 "$root/VERSION")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || stop "VERSION holds '$version', not a version such as 1.2.0"
newest=$(sed -n 's/^## //p' "$changelog" | head -n 1)
released() { grep -c "^## $(sed 's/\./\\./g' <<<"$version") " "$changelog" || true; }
# The pilot's guide shows the version a pilot finds in the DLL's Properties
# ("1.2.0.0" and "1.2.0"): the release's own, set as the release is made.
guide=$root/docs/user-guide.md
version_shown='`[0-9]\+\.[0-9]\+\.[0-9]\+\(\.0\)\?`'
guide_versions() {
    grep -o "$version_shown" "$guide" | tr -d '`' | sed 's/^\([0-9]*\.[0-9]*\.[0-9]*\)\.0$/\1/' |
        sort -u | paste -sd, | sed 's/,/, /g'
}
valid_day() { [[ $1 =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && [ "$(date -u -d "$1" +%F 2>/dev/null)" = "$1" ]; }

if [ "${1:-}" = --check ]; then
    [ "$newest" != Unreleased ] ||
        stop "the newest section of CHANGELOG.md is \"Unreleased\": this is work between releases." \
             "A package is made from a release, whose newest section is \"## $version (YYYY-MM-DD)\"" \
             "(tools/release.sh YYYY-MM-DD makes it; docs/architecture.md, \"Making a release\")"
    [[ $newest =~ ^([^ ]+)\ \(([^\)]*)\)$ ]] ||
        stop "the newest section of CHANGELOG.md is \"$newest\", not \"$version (YYYY-MM-DD)\""
    [ "${BASH_REMATCH[1]}" = "$version" ] ||
        stop "VERSION says $version, but the newest section of CHANGELOG.md is \"$newest\""
    valid_day "${BASH_REMATCH[2]}" || stop "\"$newest\" in CHANGELOG.md has no valid day (YYYY-MM-DD)"
    [ "$(released)" -eq 1 ] || stop "CHANGELOG.md has $(released) sections for $version"
    [ "$(guide_versions)" = "$version" ] ||
        stop "the pilot's guide names the version as $(guide_versions), not $version" \
             "(tools/release.sh YYYY-MM-DD sets it)"
    echo "$newest"
    exit 0
fi

[ $# -eq 1 ] || stop "usage: release.sh YYYY-MM-DD | release.sh --check"
valid_day "$1" || stop "'$1' is not a day such as 2026-12-18"
[ "$newest" = Unreleased ] || stop "the newest section of CHANGELOG.md is \"$newest\", not \"Unreleased\""
[ "$(released)" -eq 0 ] ||
    stop "CHANGELOG.md has a section for $version already: set VERSION to the version this release makes"
sed -i "0,/^## Unreleased\$/s//## $version ($1)/" "$changelog"
sed -i "s/\`[0-9]\+\.[0-9]\+\.[0-9]\+\.0\`/\`$version.0\`/g; s/\`[0-9]\+\.[0-9]\+\.[0-9]\+\`/\`$version\`/g" "$guide"
echo "CHANGELOG.md: \"## $version ($1)\"; docs/user-guide.md: version $version;" \
     "commit VERSION, CHANGELOG.md and docs/user-guide.md as \"Release $version\""

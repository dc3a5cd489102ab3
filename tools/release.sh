#!/usr/bin/env bash
# A release is one commit in which VERSION and the newest section of
# CHANGELOG.md name the same version, and that section its day:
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
    echo "$newest"
    exit 0
fi

[ $# -eq 1 ] || stop "usage: release.sh YYYY-MM-DD | release.sh --check"
valid_day "$1" || stop "'$1' is not a day such as 2026-12-18"
[ "$newest" = Unreleased ] || stop "the newest section of CHANGELOG.md is \"$newest\", not \"Unreleased\""
[ "$(released)" -eq 0 ] ||
    stop "CHANGELOG.md has a section for $version already: set VERSION to the version this release makes"
sed -i "0,/^## Unreleased\$/s//## $version ($1)/" "$changelog"
echo "CHANGELOG.md: \"## $version ($1)\"; commit VERSION and CHANGELOG.md as \"Release $version\""

#!/usr/bin/env bash
# `make help` lists every target a contributor can name: each target in
# .PHONY, and each rule with a plain name, has exactly one line there with a
# text, and every line names such a target.
#   check-make-help.sh SOURCE_DIR
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

makefile=$root/Makefile
phony=$(sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' "$makefile" |
        sed -n 's/^\.PHONY *: *//p' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
rules=$(sed -n 's/^\([a-z][a-z0-9-]*\) *:\([^=].*\)\?$/\1/p' "$makefile" | sort -u)
[ -n "$phony" ] || fail "no .PHONY targets read from $makefile"

listing=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$root" -f "$makefile" help)
entries=$(sed -n 's/^  \([a-z][a-z0-9-]*\) \+\([^ ].*\)$/\1/p' <<<"$listing")
[ -n "$entries" ] || fail "make help lists nothing: $listing"

for target in $(sort -u <<<"$phony"$'\n'"$rules"); do
    count=$(grep -cx -- "$target" <<<"$entries" || true)
    [ "$count" -eq 1 ] || fail "make help has $count lines for '$target'"
done
for target in $entries; do
    grep -qx -- "$target" <<<"$phony" || fail "make help lists '$target', which is not in .PHONY"
done
echo "ok: make help lists the $(wc -l <<<"$entries") targets"

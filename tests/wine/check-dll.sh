#!/usr/bin/env bash
# The shipped DLL's shape, read from its headers: a PE32 DLL for i386 whose
# export table holds exactly ImportTable and Linkage, and whose imports name
# only system libraries.
set -euo pipefail
dll=$1
objdump=i686-w64-mingw32-objdump
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$($objdump -p "$dll")
file_format=$($objdump -f "$dll" | sed -n 's/.*file format //p')
[ "$file_format" = pei-i386 ] || fail "format is '$file_format', not pei-i386"
grep -q '^Magic.*(PE32)$' <<<"$headers" || fail "not PE32"
grep -qx $'\tDLL' <<<"$headers" || fail "not a DLL"

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
          sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "ImportTable Linkage " ] || fail "exports are '$exports'"

imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | sort | tr '\n' ' ')
for lib in $imports; do
    case "$lib" in
        KERNEL32.dll|USER32.dll|msvcrt.dll) ;;
        *) fail "imports from $lib" ;;
    esac
done
echo "ok: exports $exports; imports $imports"

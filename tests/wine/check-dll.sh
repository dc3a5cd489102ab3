#!/usr/bin/env bash
# The shipped DLL's shape, read from its headers:
#   check-dll.sh DLL ALLOW_LIST [MAP]
# a PE32 DLL for i386 whose export table holds exactly ImportTable and
# Linkage; whose imports are all on the allow-list, from system libraries
# only, and allocate nothing; that asks for no newer Windows than 4.0; that
# needs no C runtime start-up but has its entry point; and that stays small.
# With the link map, the tick handler's idle path too: the instructions a
# host runs on nearly every frame.
set -euo pipefail
dll=$1
allow=$2
objdump=i686-w64-mingw32-objdump
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$($objdump -p "$dll")
sections=$($objdump -h "$dll")
file_format=$($objdump -f "$dll" | sed -n 's/.*file format //p')
[ "$file_format" = pei-i386 ] || fail "format is '$file_format', not pei-i386"
grep -q '^Magic.*(PE32)$' <<<"$headers" || fail "not PE32"
grep -qx $'\tDLL' <<<"$headers" || fail "not a DLL"

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
          sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "ImportTable Linkage " ] || fail "exports are '$exports'"

# "LIBRARY function" for every import.
imports=$(awk '/^\tDLL Name: / { lib = $3; next }
               lib != "" && /^\t[0-9a-f]+\t +[0-9]+ / { print lib, $3; next }
               /^$/ { lib = "" }' <<<"$headers" | sort)
[ -n "$imports" ] || fail "no imports read"
allowed=$(grep -v '^#' "$allow" | grep . | sort)
unexpected=$(comm -23 <(echo "$imports") <(echo "$allowed"))
[ -z "$unexpected" ] || fail "imports not on the allow-list: $unexpected"
for lib in $(cut -d' ' -f1 <<<"$imports" | sort -u); do
    case "$lib" in
        KERNEL32.dll|USER32.dll|msvcrt.dll) ;;
        *) fail "imports from $lib" ;;
    esac
done
allocators='malloc|calloc|realloc|free|_Znwj|_Znaj|_ZdlPv|_ZdaPv|operator new|HeapAlloc|HeapReAlloc|HeapCreate|LocalAlloc|GlobalAlloc|VirtualAlloc|_strdup|strdup'
if grep -Eqw "$allocators" <<<"$(cut -d' ' -f2 <<<"$imports")"; then
    fail "imports an allocation function"
fi

field() { sed -n "s/^$1\s*//p" <<<"$headers"; }
# The loader runs DllMain, which settles the generation before the host
# reads Linkage; a DLL whose entry point was dropped at the link has none.
[ $((16#$(field AddressOfEntryPoint))) -ne 0 ] || fail "no entry point"
[ "$(field MajorOSystemVersion).$(field MinorOSystemVersion)" = 4.0 ] || fail "OS version is not 4.0"
[ "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)" = 4.0 ] || fail "subsystem version is not 4.0"

# No start-up code, constructors or thread-local data to run at load.
names=$(awk '/^ *[0-9]+ \./ { print $2 }' <<<"$sections" | sort | tr '\n' ' ')
for name in $names; do
    case "$name" in
        .text|.data|.rdata|.bss|.edata|.idata|.rsrc|.reloc) ;;
        *) fail "section $name" ;;
    esac
done
tls=$(grep 'Thread Storage Directory' <<<"$headers" || true)
[ -z "$tls" ] || grep -q '^Entry 9 00000000 00000000' <<<"$tls" || fail "TLS directory present"

size=$(stat -c %s "$dll")
[ "$size" -le 16384 ] || fail "DLL is $size bytes, over 16 KB"
section_size() {
    local hex
    hex=$(awk -v s="$1" '$2 == s { print $3 }' <<<"$sections")
    echo $(( 16#${hex:-0} ))
}
writable=$(( $(section_size .data) + $(section_size .bss) ))
[ "$writable" -lt 8192 ] || fail "writable data is $writable bytes, not under 8 KB"

# The idle path, from where the map puts the handler: the clock read, the
# subtraction, the compare, the branch to the return and the return, with no
# frame to set up, all within one 64-byte line.
idle=""
if [ $# -ge 3 ]; then
    # The handler is not a global symbol of the whole-program build; its own
    # section (-ffunction-sections) is in the map, its address on the same
    # line or the next.
    start=$(awk 'want { print $1; exit }
                 $1 == ".text$_Z6OnTickjj" { if (NF > 1) { print $2; exit } want = 1 }' "$3")
    [ -n "$start" ] || fail "the tick handler is not in the map $3"
    # "address mnemonic operands", a line each.
    code=$($objdump -d --start-address="$start" --stop-address=$((start + 64)) "$dll" |
           sed -n 's/^ *\([0-9a-f]*\):\t[0-9a-f ]*\t\([a-z]*\) *\(.*\)$/\1 \2 \3/p')
    path=0
    target=""
    while read -r at op args; do
        path=$((path + 1))
        case "$op" in
            push|enter) fail "the idle path sets up a frame: $op $args" ;;
            sub|add|and) [[ $args == *%esp ]] && fail "the idle path moves the stack: $op $args" ;;
            jmp|call) [ "$path" -gt 1 ] && fail "the idle path leaves before its branch: $op $args" ;;
            j*) target=${args%% *}; break ;;
        esac
    done <<<"$code"
    [ -n "$target" ] || fail "no branch on the idle path"
    last=$(awk -v t="${target#0x}" '$1 == t { print $2 }' <<<"$code")
    [ "$last" = ret ] || fail "the idle path's branch goes to '$last', not the return"
    path=$((path + 1))
    [ "$path" -le 5 ] || fail "the idle path is $path instructions, over 5"
    [ $((start / 64)) -eq $(((16#${target#0x} + 2) / 64)) ] ||
        fail "the idle path crosses a 64-byte line ($start to $target)"
    idle="; idle path $path instructions, no frame, in one 64-byte line"
fi

echo "ok: $size bytes (goal: at most 16384), .data+.bss $writable bytes (goal: under 8192); exports $exports$idle"
echo "imports: $(cut -d' ' -f2 <<<"$imports" | tr '\n' ' ')"

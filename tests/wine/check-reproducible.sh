#!/usr/bin/env bash
# The same sources give the same DLL and the same release package, byte for
# byte, wherever they are built:
#   check-reproducible.sh SOURCE_DIR BUILD_DIR
# Copies the sources to two folders of different names and depths, builds
# the DLL from scratch in each (the Varnholt target only) and packs it, each
# time with another umask, time zone and locale, as two machines would;
# then compares the two DLLs and the two zips with each other, and the DLLs
# with the one this build tree made and tested.
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")
# Beside the build tree, not in it: the Wine tests that run meanwhile hold
# that nothing in the program's folder changes under them.
work=$build-repro
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
excludes=(--exclude=./.git --exclude=./build)
for tree in "$build" "$work"; do
    case "$tree/" in
        "$root"/*) excludes+=(--exclude="./${tree#"$root"/}") ;;
    esac
done

day=$(git -C "$root" log -1 --format=%cs 2>/dev/null || date -u +%F)

# build_in SOURCE BUILD UMASK TZ LOCALE: a fresh copy of the sources, its
# DLL and its package; prints the zip's path.
build_in() {
    local src=$1 out=$2
    mkdir -p "$src" "$out"
    tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$src" -xf -
    # Only a release is packed: between releases, the release these sources
    # would make, the same day in both copies (as check-dist.sh does).
    if ! bash "$src/tools/release.sh" --check >/dev/null 2>&1; then
        bash "$src/tools/release.sh" "$day" >/dev/null
    fi
    (
        umask "$3"
        export TZ=$4 LC_ALL=$5
        cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
            -DCMAKE_BUILD_TYPE=Release >"$out/configure.log" 2>&1 ||
            { cat "$out/configure.log" >&2; exit 1; }
        cmake --build "$out" --target Varnholt -j 2 >"$out/build.log" 2>&1 ||
            { cat "$out/build.log" >&2; exit 1; }
        bash "$src/tools/dist.sh" "$out" "$out/dist" | sed -n 1p
    )
}

zip_a=$(build_in "$work/a/src" "$work/a/build" 022 UTC C)
zip_b=$(build_in "$work/somewhere/else/varnholt-sources" "$work/somewhere/win32-release" 077 \
                 Pacific/Chatham C.UTF-8)

differ() {
    echo "FAIL: $1 and $2 differ:" >&2
    cmp -l "$1" "$2" | head -n 20 >&2 || true
    exit 1
}
cmp -s "$work/a/build/Varnholt.dll" "$work/somewhere/win32-release/Varnholt.dll" ||
    differ "$work/a/build/Varnholt.dll" "$work/somewhere/win32-release/Varnholt.dll"
cmp -s "$zip_a" "$zip_b" || differ "$zip_a" "$zip_b"
cmp -s "$work/a/build/Varnholt.dll" "$build/Varnholt.dll" ||
    differ "$work/a/build/Varnholt.dll" "$build/Varnholt.dll"

# No link time in the headers, and no build folder in the DLL.
headers=$(i686-w64-mingw32-objdump -p "$build/Varnholt.dll")
grep -q '^Time/Date.*1970' <<<"$headers" || fail "a link time in the PE header: $(grep '^Time/Date' <<<"$headers")"
for folder in "$root" "$build" "$work"; do
    if grep -qaF "$folder" "$build/Varnholt.dll"; then fail "the DLL holds the path $folder"; fi
done
# The zip's times are the source date, not the time of packing: all the
# same, and the last commit's when there is one (zip keeps even seconds).
stamp=$(unzip -Z -T "$zip_a" | awk 'NR > 1 && / defN | stor / { print $7 }' | sort -u)
[ "$(wc -l <<<"$stamp")" -eq 1 ] || fail "the zip's entries have different times: $stamp"
commit=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -n "$commit" ]; then
    packed=$(TZ=UTC date -d "${stamp:0:4}-${stamp:4:2}-${stamp:6:2} ${stamp:9:2}:${stamp:11:2}:${stamp:13:2}" +%s)
    [ $(( packed - commit )) -ge -2 ] && [ $(( packed - commit )) -le 2 ] ||
        fail "the zip's time $stamp is not the source date $(date -u -d "@$commit")"
fi
echo "ok: the same DLL ($(sha256sum < "$build/Varnholt.dll" | cut -c1-16)...) and the same zip" \
     "($(sha256sum < "$zip_a" | cut -c1-16)...) from two folders"

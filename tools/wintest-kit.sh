#!/usr/bin/env bash
# Builds the Windows test kit from a finished win32 build:
#   wintest-kit.sh BUILD_DIR OUT_DIR   ->   OUT_DIR/Varnholt-<version>-tests.zip
# with the Windows test program, the stand-in simulator, the DLL, the
# language library and settings files they use, the list of the test
# program's suites, and run-tests.cmd, which runs them all on a Windows
# machine of its own. Prints the zip's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
version=$(head -n 1 "$root/VERSION")
name=Varnholt-$version-tests
stage=$out/$name

# cmd wants CR LF line ends, and so does Notepad before Windows 10.
crlf() { sed 's/\r*$/\r/'; }
# A title's underline of '=' as long as the title, whatever the version's.
underline() { awk 'NR == 1 { n = length($0) } NR == 2 && /^=+$/ { $0 = ""; while (length($0) < n) $0 = $0 "=" } { print }'; }

rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for file in integration_tests.exe standin.exe Varnholt.dll language.dll wine-suites.txt; do
    [ -f "$build/$file" ] || { echo "wintest-kit.sh: no $file in $build" >&2; exit 1; }
done
cp "$build/integration_tests.exe" "$build/standin.exe" "$build/Varnholt.dll" "$build/language.dll" \
    "$stage/"
crlf < "$build/wine-suites.txt" > "$stage/suites.txt"
crlf < "$root/docs/Varnholt-sample.cfg" > "$stage/Varnholt-sample.cfg"
crlf < "$root/tools/demo/Varnholt.cfg" > "$stage/flight.cfg"
sed "s/@VERSION@/$version/g" "$root/tests/wine/run-tests.cmd" | crlf > "$stage/run-tests.cmd"
# A kit built between releases says so, and from which commit: its tests
# are of work in progress, not of the version it names.
if bash "$root/tools/release.sh" --check >/dev/null 2>&1; then
    built="This kit holds the tests of Varnholt $version, as released."
else
    commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
    built="This kit was built between releases, from commit $commit of the source:\\n"
    built+="it tests work in progress towards $version, not a released Varnholt."
fi
sed "s/@VERSION@/$version/g; s/@BUILT_FROM@/$built/" "$root/docs/wintest-README.txt" | underline |
    crlf > "$stage/README.txt"
chmod 0644 "$stage"/*
(cd "$out" && LC_ALL=C find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$name.zip")
rm -rf "$stage"
echo "$out/$name.zip"

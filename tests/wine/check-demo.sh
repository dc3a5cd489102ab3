#!/usr/bin/env bash
# Runs the demo's flight with no waiting and checks what it shows: rotating
# saves, a deletion, the refusals the host's state explains, a fixed-name save,
# and a flight folder left with the three newest rotating saves and the
# fixed-name save.
set -euo pipefail
root=$1
build=$2
prefix=$build/wineprefix
fail() { echo "FAIL: $*" >&2; printf '%s\n' "$out" >&2; exit 1; }

out=$(bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" --generation 2004 \
      --root "$build/sim/demo-check" --settings "$root/tools/demo/Varnholt.cfg" \
      --clear-flights --factor 0 | tr -d '\r')

rotating=$(grep -c 'saved .*(rotating)' <<<"$out" || true)
[ "$rotating" -ge 3 ] || fail "$rotating rotating saves"
grep -q '  deleted   Varnholt ' <<<"$out" || fail "no deletion"
grep -q '  refused   paused' <<<"$out" || fail "no refusal while paused"
grep -q '(fixed name)' <<<"$out" || fail "no fixed-name save"
# A refusal while parked comes after a save on the ground.
parked=$(sed -n '/phase     parked/,$p' <<<"$out" | sed -n '1,/phase     taxi/p')
grep -q 'saved .*(rotating)' <<<"$parked" || fail "no save while parked"
sed -n '/saved .*(rotating)/,$p' <<<"$parked" | grep -q 'refused   on the ground, not moved' ||
    fail "no refusal while parked after a ground save"

# The folder at the end: the last three rotating saves and the fixed one.
listing=$(sed -n '/^Flight folder at the end/,/^$/p' <<<"$out" | sed -n 's/^  //p' | sort)
last3=$(grep -o 'saved     Varnholt [A-Za-z]* [0-9]*' <<<"$out" | tail -n 3 | sed 's/saved     //')
expected=$(for title in "Demo last flight" $(sed 's/ /_/g' <<<"$last3"); do
               for ext in .ABL .FLT .FMC .PSS .RCD .WX; do echo "${title//_/ }$ext"; done
           done | sort)
[ "$listing" = "$expected" ] || fail "flight folder holds: $listing"

# The command's own arguments: help, and clear errors with a non-zero exit.
run() { bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" "$@" 2>&1 | tr -d '\r'; }
run --help | grep -q '^Usage: standin' || fail "no usage from --help"
for bad in "--generation 95" "--factor fast" "--tick 1" "--bogus 1" "--root" \
           "--script Z:\\no\\such\\script.txt"; do
    set +e
    message=$(run $bad)
    code=$?
    set -e
    [ $code -eq 2 ] || fail "'$bad' exits $code"
    grep -q "^standin: " <<<"$message" || fail "'$bad' says: $message"
done
# A folder that is not a stand-in root is never emptied.
mkdir -p "$build/sim/not-a-root"
echo keep > "$build/sim/not-a-root/keep.txt"
set +e
run --root "$build/sim/not-a-root" >/dev/null
code=$?
set -e
[ $code -eq 2 ] && [ -f "$build/sim/not-a-root/keep.txt" ] || fail "emptied a folder it does not own"
echo "ok: $rotating rotating saves; argument errors reported"

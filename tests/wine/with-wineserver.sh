#!/usr/bin/env bash
# Runs a command with one persistent wineserver for each test prefix given,
# so that each Wine start takes milliseconds, and stops them at the end,
# also on failure. The servers' own time limit ends them if this script
# cannot.
#   with-wineserver.sh [--unwarmed] PREFIX COMMAND...
#   with-wineserver.sh [--unwarmed] PREFIX... -- COMMAND...
# --unwarmed starts no Windows program before the command (see below), so
# that the command's first is the first in the prefix, as on a tester's new
# prefix: the Windows test kit's check runs so.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
warm=1
if [ "${1:-}" = --unwarmed ]; then
    warm=
    shift
fi
prefixes=("$1")
shift
for ((i = 1; i <= $#; i++)); do
    if [ "${!i}" = -- ]; then
        prefixes+=("${@:1:i-1}")
        shift "$i"
        break
    fi
done
for i in "${!prefixes[@]}"; do prefixes[i]=$(realpath -m "${prefixes[i]}"); done

export WINEDEBUG=-all LC_ALL=C.UTF-8
stop() {
    for prefix in "${prefixes[@]}"; do
        WINEPREFIX=$prefix HOME=$prefix/home wineserver -k >/dev/null 2>&1 || true
    done
}
trap stop EXIT
trap 'exit 130' INT TERM HUP
# Creates the prefixes on their first use, two at a time for the machine's
# two cores; each comes back with its wineserver stopped.
printf '%s\0' "${prefixes[@]}" | xargs -0 -n 1 -P 2 "$here/wine-run.sh"
# A server that is already running cannot be made persistent (a second
# "wineserver -p60" just fails), so a server left by an earlier run goes
# first. The Windows services then start under the persistent server, with
# no test's output attached: started by a test, they would hold its output
# open, and ctest would wait for them as long as the server lives.
for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix HOME=$prefix/home wineserver -k >/dev/null 2>&1
    WINEPREFIX=$prefix HOME=$prefix/home wineserver -p60 </dev/null >/dev/null 2>&1
done
[ -z "$warm" ] || printf '%s\0' "${prefixes[@]}" |
    xargs -0 -n 1 -P 2 sh -c '"$0" "$1" cmd /c exit </dev/null >/dev/null 2>&1' "$here/wine-run.sh"
"$@"

#!/usr/bin/env bash
# Runs a command with one persistent wineserver for the test prefix given
# first, so that each Wine start takes milliseconds, and stops it at the end,
# also on failure. The server's own time limit ends it if this script cannot.
set -uo pipefail
prefix=$(realpath -m "$1")
shift
here=$(dirname "$(realpath "$0")")
mkdir -p "$prefix/home"
export WINEPREFIX=$prefix HOME=$prefix/home WINEDEBUG=-all
# Creates the prefix if this is its first use.
"$here/wine-run.sh" "$prefix" cmd /c exit >/dev/null 2>&1 </dev/null
wineserver -p60 </dev/null >/dev/null 2>&1
stop() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
trap stop EXIT
"$@"

#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix given first, creating
# the prefix on first use: headless, with HOME inside it, so that nothing is
# written outside the build tree.
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix
export HOME=$prefix/home
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
(
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
        touch "$prefix/.ready"
    fi
) 9>"$prefix.lock"
exec wine "$@"

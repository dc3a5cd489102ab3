#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix given first, creating
# the prefix on first use: headless, with HOME inside it, so that nothing is
# written outside the build tree. Given only the prefix, it creates it and
# returns with the prefix's wineserver stopped.
#
# The prefix's name says which Windows it plays. A part win98, win2k, winxp
# or win10 ("wineprefix-win98") sets Wine's Windows version for the prefix;
# without one ("wineprefix") Wine keeps its own default. A part 1252
# ("wineprefix-winxp-1252") makes the user's documents folder that of a
# German pilot, whose path holds a letter outside ASCII:
#   C:\Dokumente und Einstellungen\Jürgen\Eigene Dateien
#
# VARNHOLT_WINE_RUN=RUN:GENERATIONS (as ctest gives it to each Wine test)
# runs the program in the prefix's sibling wineprefix-RUN instead, and tells
# the test program the Windows version it should find (VARNHOLT_WINDOWS),
# the generations to fly (VARNHOLT_GENERATIONS) and, for a 1252 run, the
# pilot's folders (VARNHOLT_FOLDERS).
set -euo pipefail
prefix=$(realpath -m "$1")
shift
if [ -n "${VARNHOLT_WINE_RUN:-}" ]; then
    run=${VARNHOLT_WINE_RUN%%:*}
    export VARNHOLT_GENERATIONS=${VARNHOLT_WINE_RUN#*:}
    prefix=$prefix-$run
    export VARNHOLT_WINDOWS=${run%%-*}
    case $run in *-1252) export VARNHOLT_FOLDERS=1252 ;; esac
    unset VARNHOLT_WINE_RUN
fi
export WINEPREFIX=$prefix
export HOME=$prefix/home
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine takes the ANSI code page from the locale's name (C and en_US give
# 1252, as de_DE and fr_FR do) but the encoding of the Unix file names from
# the C library, which knows only the locales generated on the machine.
# Under C, or under de_DE.UTF-8 where it is not generated, every file name
# outside ASCII fails. C.UTF-8 is on every Debian machine and gives both:
# code page 1252 and UTF-8 file names. Pinned, so that the caller's LANG
# cannot change the code page the tests' strings are written in.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

windows=
pilot_folders=
for part in $(basename "$prefix" | tr '-' ' '); do
    case $part in
        win98 | win2k | winxp | win10) windows=$part ;;
        1252) pilot_folders=1 ;;
    esac
done

setting() {
    wine reg add "$@" /f >/dev/null 2>&1 || { echo "wine-run.sh: cannot set $*" >&2; exit 1; }
}

# One creation at a time per prefix. The lock file is opened for appending,
# not truncated, so that its time stays put: the Hostile tests watch the
# build folder while tests run in the other prefixes.
(
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
        wineboot -i >/dev/null 2>&1 || true
        setting 'HKCU\Software\Wine\Drivers' /v Graphics /d null
        [ -z "$windows" ] || setting 'HKCU\Software\Wine' /v Version /d "$windows"
        if [ -n "$pilot_folders" ]; then
            # The shell reads the folder from the registry, as Windows does.
            # It must exist: for a missing one Windows' SHGetFolderPathA
            # returns S_FALSE, Wine's an error, and neither is the success
            # the module waits for. Wine takes its command line as UTF-8:
            # the bytes of "ü".
            juergen=J$'\xc3\xbc'rgen
            mkdir -p "$prefix/drive_c/Dokumente und Einstellungen/$juergen/Eigene Dateien"
            setting 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
                /v Personal /t REG_EXPAND_SZ /d "C:\\Dokumente und Einstellungen\\$juergen\\Eigene Dateien"
        fi
        wineserver -w
        touch "$prefix/.ready"
    fi
) 9>>"$prefix.lock"
[ $# -eq 0 ] || exec wine "$@"

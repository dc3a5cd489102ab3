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

# Every prefix starts as a copy of one template, made once for the build:
# Wine's own programs and libraries, most of a prefix's 590 MB and never
# written once the template is made, are hard links to the template's; the
# registry and every other file, which Wine and the tests may write, are the
# prefix's own. The template is build/wineprefix-template for the prefixes
# in build/win32 and build/demo.
template=${VARNHOLT_WINE_TEMPLATE:-$(dirname "$(dirname "$prefix")")/wineprefix-template}
shared='.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|ds\|vxd\|nls\|ttf\|fon\|msstyles\)'

# One creation at a time per prefix. The lock files are opened for
# appending, not truncated, so that their times stay put: the Hostile tests
# watch the build folder while tests run in the other prefixes.
make_template() {
    (
        flock 9
        [ ! -f "$template/.ready" ] || exit 0
        # Wine's first start in a tree takes a while, with nothing to show.
        echo "making the Wine prefix ${template#"$PWD"/}, which every prefix of this tree copies ..." >&2
        rm -rf "$template"
        WINEPREFIX=$template HOME=$template/home
        export WINEPREFIX HOME
        mkdir -p "$HOME"
        wineboot -i >/dev/null 2>&1 || true
        setting 'HKCU\Software\Wine\Drivers' /v Graphics /d null
        wineserver -w
        touch "$template/.ready"
    ) 9>>"$template.lock"
}

# The template's tree with its shared files linked and the rest copied.
# The user's folders (Documents, Desktop, ...) are links to HOME, which must
# be the prefix's own: the documents folder of one prefix is not another's.
copy_template() {
    rm -rf "$prefix"
    # A file system without hard links gets a whole copy.
    cp -a -l "$template" "$prefix" 2>/dev/null || { rm -rf "$prefix" && cp -a "$template" "$prefix"; }
    rm -f "$prefix/.ready" "$prefix/.copied"
    find "$prefix" -type f ! -iregex "$shared" -print0 |
        while IFS= read -r -d '' file; do
            cp -p "$file" "$file.own" && mv "$file.own" "$file"
        done
    find "$prefix" -type l -lname "$template/*" -print0 |
        while IFS= read -r -d '' link; do
            target=$(readlink "$link")
            ln -sfn "$prefix/${target#"$template"/}" "$link"
        done
    find "$prefix" -type l -lname "$template" -print0 |
        while IFS= read -r -d '' link; do ln -sfn "$prefix" "$link"; done
}

# A prefix is marked made from the template by .copied, which names what
# the tests may find in it. Any other prefix is made again: a whole prefix
# of its own, as builds before the template made them, or one whose stand-in
# roots carry no mark, which the stand-in would refuse to empty.
made="from the template, with marked stand-in roots"
make_template
(
    flock 9
    if [ "$(cat "$prefix/.copied" 2>/dev/null)" != "$made" ]; then
        echo "making the Wine prefix ${prefix#"$PWD"/} from the template ..." >&2
        copy_template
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
        echo "$made" > "$prefix/.copied"
    fi
) 9>>"$prefix.lock"
[ $# -eq 0 ] || exec wine "$@"

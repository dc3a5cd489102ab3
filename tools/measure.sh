#!/usr/bin/env bash
# Measures the figures the README, the pilot's guide and the test kit's
# README state, on a clean clone of the commit checked out here, as a
# newcomer meets them: a first `make demo`, a first `make test` after it, a
# `make demo` after that, the size of build/ after each, and the time of the
# kit's first run inside `make test` (kit.RunTests.*). The release steps
# (docs/architecture.md, "Making a release") run it and carry the numbers
# into the docs, with the machine they were measured on.
#   measure.sh [WORK_DIR]   (default: a new folder under /tmp)
# The packages must be in (make setup); their download is not measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /tmp/varnholt-measure.XXXXXX)}
clone=$work/clone
rm -rf "$clone"
git clone -q "$root" "$clone"
git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
cd "$clone"

# step NAME COMMAND...: its time, and build/ after it.
step() {
    local name=$1 start status
    shift
    start=$SECONDS
    "$@" >"$work/$name.log" 2>&1 && status=ok || status="FAILED (see $work/$name.log)"
    printf '%-26s %4d s, build/ then %s, %s\n' "$name" $((SECONDS - start)) \
        "$(du -sh build | cut -f1)" "$status"
}
echo "Measured on $(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GB," \
     "$(. /etc/os-release && echo "$PRETTY_NAME"), commit $(git rev-parse --short HEAD)," \
     "load $(cut -d' ' -f1-3 /proc/loadavg) before the first step"
step "first make demo" make demo
step "first make test" make test
step "make demo after make test" make demo
echo "The Wine prefix template alone: $(du -sh build/wineprefix-template | cut -f1)"
grep -h "under Wine's cmd as" build/win32/Testing/Temporary/LastTest.log 2>/dev/null |
    sed 's/^ok: /the test kit: /' || echo "the test kit's run: not found in the log"
echo "(the clone stays in $clone)"

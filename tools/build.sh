#!/usr/bin/env bash
# Builds a configured preset's tree without the build's chatter:
#   build.sh PRESET JOBS [TARGET...]
# Prints nothing when the tree is up to date, a line when a rebuild starts
# and one when it is done, the CMake warnings if any, and the whole log when the build fails.
# The log stays in build/PRESET/build.log. VARNHOLT_V=1 (`make V=1`) shows the build as it runs.
set -uo pipefail
cd "$(dirname "$0")/.."
preset=$1
dir=build/$preset
jobs=$2
shift 2
targets=()
for target in "$@"; do targets+=(--target "$target"); done

if [ "${VARNHOLT_V:-0}" = 1 ]; then
    exec cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
fi
log=$dir/build.log
step='^\[ *[0-9]+%\] (Building|Linking|Generating)'
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" >"$log" 2>&1 &
build=$!
# A first build takes a while: its line comes with its first step, and an
# up-to-date tree, which has none, stays silent.
while kill -0 $build 2>/dev/null; do
    if grep -qE "$step" "$log"; then
        echo "building $dir (log: $log) ..."
        break
    fi
    sleep 0.2
done
if ! wait $build; then
    cat "$log" >&2
    echo "build of $dir failed (log: $log)" >&2
    exit 1
fi
# CMake reconfigures by itself when a CMakeLists.txt changed; its warnings
# are worth seeing.
if grep -q '^CMake Warning' "$log"; then
    sed -n '/^CMake Warning/,/^$/p' "$log" >&2
fi
steps=$(grep -cE "$step" "$log" || true)
if [ "$steps" -gt 0 ]; then
    echo "built $dir: $steps steps (log: $log)"
fi

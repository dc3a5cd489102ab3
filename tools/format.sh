#!/usr/bin/env bash
# The C++ sources as .clang-format has them.
#   format.sh           rewrites every source that differs
#   format.sh --check   changes nothing; lists what differs and fails
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if [ "${1:-}" != --check ]; then
    clang-format -i --style=file "${sources[@]}"
    exit 0
fi
differ=()
for source in "${sources[@]}"; do
    clang-format --style=file --dry-run --Werror "$source" >/dev/null 2>&1 || differ+=("$source")
done
if [ ${#differ[@]} -ne 0 ]; then
    echo "Not formatted as .clang-format has it (make format mends them):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "format: ${#sources[@]} sources as .clang-format has them"

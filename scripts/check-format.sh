#!/usr/bin/env bash
# Lists every C++ file of the tree that clang-format would change, and fails if there is one.
# The style is the tree's .clang-format; the formatter is the one Debian 12 ships (clang-format 14),
# so that a file formatted on a workstation is formatted the same way here.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
unformatted=()
while IFS= read -r -d '' file; do
    "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "File non formattati (clang-format -i):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi

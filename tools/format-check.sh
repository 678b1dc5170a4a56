#!/usr/bin/env bash
# Fails when a C++ file of the repository drifts from .clang-format, naming each such file.
#   tools/format-check.sh [repository folder]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
format=$(command -v clang-format-14 || command -v clang-format) || {
    echo "format check: clang-format is missing (tools/deps.sh installs it)"
    exit 2
}
if ! files=$(git ls-files '*.cpp' '*.h' 2>/dev/null); then
    echo "format check: not a git checkout, nothing to check"
    exit 2
fi
drifted=()
while IFS= read -r file; do
    [ -n "$file" ] || continue
    "$format" --dry-run -Werror "$file" >/dev/null 2>&1 || drifted+=("$file")
done <<<"$files"
if [ ${#drifted[@]} -ne 0 ]; then
    echo "format check FAILED: ${#drifted[@]} file(s) drift from .clang-format: ${drifted[*]}"
    echo "  (clang-format -i FILE puts a file right)"
    exit 1
fi
echo "format check: $(wc -l <<<"$files") files follow .clang-format"

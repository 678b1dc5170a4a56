#!/usr/bin/env bash
# tools/format-check.sh on a small repository of its own: it passes when every C++ file follows
# .clang-format, and fails, naming the file, when one drifts (a header, or a file in a folder).
#   tests/tools/format_check.sh SOURCE_FOLDER
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

cd "$work" || exit 1
git init -q .
cp "$source_dir/.clang-format" .
mkdir -p quiz
printf 'int twice(int n) {\n    return 2 * n;\n}\n' >quiz/twice.cpp
printf '#pragma once\n\nint twice(int n);\n' >quiz/twice.h
printf 'not C++, never checked\n' >notes.txt
git add -A

out=$(bash "$source_dir/tools/format-check.sh" "$work" 2>&1) || fail "a clean tree fails: $out"

printf 'int  twice(int n){return 2*n;}\n' >quiz/twice.cpp
out=$(bash "$source_dir/tools/format-check.sh" "$work" 2>&1) && fail "a drifted file passes"
grep -q 'quiz/twice.cpp' <<<"$out" || fail "the drifted file is not named: $out"
grep -q 'quiz/twice.h' <<<"$out" && fail "a clean file is named: $out"

printf '#pragma once\nint twice(int n)  ;\n' >quiz/twice.h
out=$(bash "$source_dir/tools/format-check.sh" "$work" 2>&1) && fail "a drifted header passes"
grep -q 'quiz/twice.h' <<<"$out" || fail "the drifted header is not named: $out"

[ $failures -eq 0 ] || exit 1
echo "format check: all cases as expected"

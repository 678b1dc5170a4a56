#!/usr/bin/env bash
# The logic libraries do not pull in Qt Widgets: a program built on canvas, state, library, quiz or
# workshop (its banks, files and check) alone runs without it.
#   tests/tools/layering.sh PROGRAM...
set -uo pipefail
failures=0
for program in "$@"; do
    if ldd "$program" | grep -q 'libQt6Widgets'; then
        echo "FAIL: $(basename "$program") links Qt Widgets"
        failures=$((failures + 1))
    else
        echo "ok: $(basename "$program") runs without Qt Widgets"
    fi
done
[ $failures -eq 0 ]

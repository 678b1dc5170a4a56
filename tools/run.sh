#!/usr/bin/env bash
# Installs what is needed, builds the program alone (not the tests) into build/, and starts it on
# its sample library (~/olmaro by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target olmaro
exec build/olmaro "$@"

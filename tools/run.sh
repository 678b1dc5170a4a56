#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on its sample library (~/olmaro by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh build
exec build/olmaro "$@"

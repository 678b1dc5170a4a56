#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

echo "== build and test"
tools/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

#!/usr/bin/env bash
# Builds the program and its benchmarks in Release into build-bench/ and runs them all.
#   bench/run.sh [--runs N] [--pupils N]
#       [--only startup,commands,open,feedback,clock,results,speech,workshop,soak]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLMARO_BENCH=ON -DOLMARO_TESTS=OFF \
    >/dev/null
cmake --build build-bench
exec python3 bench/bench.py build-bench "$@"

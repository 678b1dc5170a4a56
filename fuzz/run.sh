#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: fuzz/run.sh [build folder] [seconds per target].
# Seeds: fuzz/corpus/<target>/ plus the test fixtures and the sample library. What a run finds is kept
# in <build>/fuzz/corpus/<target>/ for the next run; a crash, a hang or an out-of-memory leaves its
# input in <build>/fuzz/artifacts/ and makes this script fail.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}

# target name, then its seed folders besides fuzz/corpus/<target>
targets=(
    "questionfile tests/fixtures assets/library/textes/qcm"
    "textfile tests/fixtures assets/library"
    "answer"
    "gift tests/fixtures/workshop"
    "aiken tests/fixtures/workshop"
)

status=0
for entry in "${targets[@]}"; do
    read -r name seeds <<<"$entry"
    bin="$build/fuzz/fuzz_$name"
    if [ ! -x "$bin" ]; then
        echo "fuzz_$name: not built"
        status=1
        continue
    fi
    corpus="$build/fuzz/corpus/$name"
    artifacts="$build/fuzz/artifacts"
    log="$build/fuzz/fuzz_$name.log"
    mkdir -p "$corpus" "$artifacts"
    seed_dirs=("fuzz/corpus/$name")
    for d in $seeds; do [ -d "$d" ] && seed_dirs+=("$d"); done
    echo "-- fuzz_$name for $seconds s (seeds: ${seed_dirs[*]})"
    # -timeout: one input taking longer is a hang; -rss_limit_mb: a run growing past it is a fault.
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        timeout -k 10 $((seconds + 120)) "$bin" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$corpus" "${seed_dirs[@]}" >"$log" 2>&1
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "fuzz_$name FAILED (exit $rc); log: $log"
        grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$log" | head -20
        tail -30 "$log"
        status=1
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done' "$log" | tr '\n' ' '
        echo
        echo "fuzz_$name: no crash, hang or leak"
    fi
done
exit $status

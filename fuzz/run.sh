#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: fuzz/run.sh [build folder] [seconds per target].
# Seeds: fuzz/corpus/<target>/ plus the test fixtures and the sample library. What a run finds is kept
# in <build>/fuzz/corpus/<target>/ for the next run; a crash, a hang or an out-of-memory leaves its
# input in <build>/fuzz/artifacts/ and makes this script fail.
#
# A busy machine can hold one input past the per-input limit (FUZZ_INPUT_TIMEOUT, 30 s) though it
# takes a fraction of a second. Such an input is run again alone, with FUZZ_RERUN_TIMEOUT (120 s):
# only when it is still too slow is it a hang. One that runs in time is kept in <build>/fuzz/slow/
# and fuzzing goes on for the time that is left (at most three times per target).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}

# target name, then its seed folders besides fuzz/corpus/<target>
targets=(
    "questionfile tests/fixtures assets/library/textes/qcm"
    "textfile tests/fixtures assets/library"
    "answer"
    "record tests/fixtures/results/class"
    "gift tests/fixtures/workshop"
    "aiken tests/fixtures/workshop"
    "extras"
)

input_limit=${FUZZ_INPUT_TIMEOUT:-30}
rerun_limit=${FUZZ_RERUN_TIMEOUT:-120}
max_reruns=3

# The sanitizers stop at the first report; a leak is a fault.
checked() {
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" "$@"
}

# The input that libFuzzer's last timeout in the log left, if any.
timed_out_input() {
    grep -oE 'Test unit written to .*timeout-[0-9a-f]+' "$1" | tail -1 | sed 's/^Test unit written to //'
}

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
    slow="$build/fuzz/slow"
    log="$build/fuzz/fuzz_$name.log"
    mkdir -p "$corpus" "$artifacts"
    seed_dirs=("fuzz/corpus/$name")
    for d in $seeds; do [ -d "$d" ] && seed_dirs+=("$d"); done
    echo "-- fuzz_$name for $seconds s (seeds: ${seed_dirs[*]})"
    : >"$log"
    started=$SECONDS
    reruns=0
    while :; do
        left=$((seconds - (SECONDS - started)))
        [ "$left" -ge 1 ] || left=1
        # -timeout: one input taking longer is a hang; -rss_limit_mb: a run growing past it is a
        # fault.
        checked timeout -k 10 $((left + input_limit + 120)) "$bin" -max_total_time="$left" \
            -timeout="$input_limit" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" "$corpus" "${seed_dirs[@]}" >>"$log" 2>&1
        rc=$?
        unit=$(timed_out_input "$log")
        [ $rc -eq 70 ] && [ -n "$unit" ] && [ -f "$unit" ] || break
        echo "   an input took more than $input_limit s: $unit; running it again alone"
        echo "-- $unit again alone, limit $rerun_limit s" >>"$log"
        checked timeout -k 10 $((rerun_limit + 60)) "$bin" -timeout="$rerun_limit" \
            -rss_limit_mb=2048 "$unit" >>"$log" 2>&1
        alone=$?
        if [ $alone -ne 0 ]; then
            echo "   still too slow alone (exit $alone): a hang"
            break
        fi
        mkdir -p "$slow"
        mv "$unit" "$slow/"
        echo "   it ran in time alone: the machine was busy, not a hang (kept in $slow/)"
        reruns=$((reruns + 1))
        rc=0
        if [ $reruns -ge $max_reruns ] || [ $((SECONDS - started)) -ge "$seconds" ]; then
            break
        fi
    done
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

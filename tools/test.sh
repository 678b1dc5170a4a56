#!/usr/bin/env bash
# Installs what is needed, checks that every C++ file follows .clang-format, builds, and runs every
# test: the normal suite (with the real-window test), the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzz target for a bounded time, and the Debian package built,
# installed, run and removed. Every stage runs even when an earlier one failed; the exit code is
# non-zero when any of them failed. FUZZ_SECONDS (default 60) bounds each fuzz target;
# OLMARO_SKIP_ASAN=1, OLMARO_SKIP_FUZZ=1 or OLMARO_SKIP_PACKAGE=1 leave a stage out for a quick
# local run.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/deps.sh || exit 1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

failed=()
passed_tests=0
failed_tests=0
started=$SECONDS

stage() { echo; echo "== $1 ($(date +%T))"; }

# Adds the counts of ctest's closing line ("100% tests passed, 0 tests failed out of 42").
count_ctest() {
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
    [ -n "$line" ] || return 0
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed_tests=$((passed_tests + total - bad))
    failed_tests=$((failed_tests + bad))
}

run_ctest() {  # name, build folder, extra ctest arguments
    local name=$1 dir=$2 log="$2/ctest.log"
    shift 2
    if ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log"; then
        count_ctest "$log"
    else
        count_ctest "$log"
        failed+=("$name")
    fi
}

stage "format"
# Every C++ file follows .clang-format; the line names those that drift.
if tools/format-check.sh; then
    passed_tests=$((passed_tests + 1))
else
    failed+=("format")
    failed_tests=$((failed_tests + 1))
fi

stage "build and test"
t0=$SECONDS
# The share tests start their own Samba server and FUSE mounts; say plainly when they cannot.
python3 tests/share/schoolshare.py --check || echo "NOTE: the share tests (share_*) will be skipped"
if tools/build.sh build; then
    run_ctest "tests" build
else
    failed+=("build")
fi
echo "-- build and test: $((SECONDS - t0)) s"

if [ "${OLMARO_SKIP_ASAN:-0}" != 1 ]; then
    stage "build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
    t0=$SECONDS
    # Any report stops the program with an error, so the test fails. Leaks are checked; the
    # suppressions name only third-party libraries that leak at exit. The sanitizers' own record
    # of the thread-local blocks of libraries loaded later (__tls_get_addr) is off: with Debian
    # 12's glibc it took bounds that are no memory, and the leak check crashed at the window's
    # exit ("Tracer caught signal 11"). Those blocks are still found through glibc's own
    # pointers to them, as any other allocation.
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
    if tools/build.sh build-asan -DOLMARO_SANITIZE=ON; then
        # The soaks against real services (label "heavy") ran in the normal stage already.
        run_ctest "sanitized tests" build-asan -LE heavy
    else
        failed+=("sanitized build")
    fi
    unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
    echo "-- sanitizers: $((SECONDS - t0)) s"
fi

if [ "${OLMARO_SKIP_FUZZ:-0}" != 1 ]; then
    stage "fuzzing, ${fuzz_seconds} s per target"
    t0=$SECONDS
    if cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DOLMARO_FUZZ=ON \
        -DOLMARO_TESTS=OFF >/dev/null && cmake --build build-fuzz --target fuzzers; then
        if fuzz/run.sh build-fuzz "$fuzz_seconds"; then
            passed_tests=$((passed_tests + 1))
        else
            failed+=("fuzzing")
            failed_tests=$((failed_tests + 1))
        fi
    else
        failed+=("fuzz build")
    fi
    echo "-- fuzzing: $((SECONDS - t0)) s"
fi

# The Debian package is built, checked with lintian, installed, run and removed (root only for
# the last three; OLMARO_SKIP_PACKAGE=1 leaves the stage out).
if [ "${OLMARO_SKIP_PACKAGE:-0}" != 1 ]; then
    stage "Debian package: built, checked, installed, run and removed"
    t0=$SECONDS
    tests/package/package_test.sh
    case $? in
        0) passed_tests=$((passed_tests + 1)) ;;
        77) passed_tests=$((passed_tests + 1))
            echo "-- package: installing and running it SKIPPED (needs root)" ;;
        *) failed+=("package")
           failed_tests=$((failed_tests + 1)) ;;
    esac
    echo "-- package: $((SECONDS - t0)) s"
fi

echo
echo "== total time: $((SECONDS - started)) s"
if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    echo "total: ${passed_tests} passed, $((failed_tests > 0 ? failed_tests : 1)) failed"
    exit 1
fi
echo "total: ${passed_tests} passed, 0 failed"

#!/usr/bin/env bash
# fuzz/run.sh against stand-ins for the fuzz targets that behave as libFuzzer does on a timeout, a
# crash or a clean run: an input held up by a busy machine is run again alone and passes; a real
# hang, a crash, or a target that is missing still fail the run.
#   tests/tools/fuzz_run.sh SOURCE_FOLDER
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in target. Its behaviour, in behaviour.<name> beside it:
#   clean   every run ends well
#   busy    the first fuzzing run times out on an input; that input alone, and the next run, are fine
#   hang    every run times out, the input alone too
#   crash   the fuzzing run finds a crash
make_target() {  # folder, name, behaviour
    mkdir -p "$1/fuzz"
    echo "$3" >"$1/fuzz/behaviour.fuzz_$2"
    cat >"$1/fuzz/fuzz_$2" <<'TARGET'
#!/usr/bin/env bash
here=$(dirname "$0")
behaviour=$(cat "$here/behaviour.$(basename "$0")")
prefix=
inputs=()
for arg; do
    case $arg in
        -artifact_prefix=*) prefix=${arg#*=} ;;
        -*) ;;
        *) inputs+=("$arg") ;;
    esac
done
timeout_unit() {
    unit="${prefix}timeout-0123456789abcdef"
    echo slow >"$unit"
    echo "artifact_prefix='$prefix'; Test unit written to $unit"
    echo "==1== ERROR: libFuzzer: timeout after 30 seconds"
    exit 70
}
if [ ${#inputs[@]} -eq 1 ] && [ -f "${inputs[0]}" ]; then  # one input, alone
    echo "Running: ${inputs[0]}"
    [ "$behaviour" = hang ] && { echo "==1== ERROR: libFuzzer: timeout after 120 seconds"; exit 70; }
    echo "Executed ${inputs[0]} in 80 ms"
    exit 0
fi
case $behaviour in
    busy)
        [ -e "$here/busy.seen" ] || { touch "$here/busy.seen"; timeout_unit; } ;;
    hang)
        timeout_unit ;;
    crash)
        echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"
        echo "artifact_prefix='$prefix'; Test unit written to ${prefix}crash-0123"
        echo x >"${prefix}crash-0123"
        exit 1 ;;
esac
echo "Done 1000 runs in 1 second(s)"
exit 0
TARGET
    chmod +x "$1/fuzz/fuzz_$2"
}

# One case: the three targets' behaviours, and the exit status fuzz/run.sh must give.
check() {  # case name, questionfile, textfile, answer behaviours, expected: pass | fail
    local build="$work/$1"
    make_target "$build" questionfile "$2"
    make_target "$build" textfile "$3"
    make_target "$build" answer "$4"
    make_target "$build" record clean  # the record reader's target, always clean here
    # The question bank readers' targets run clean in every case.
    make_target "$build" gift clean
    make_target "$build" aiken clean
    make_target "$build" extras clean
    (cd "$source_dir" && bash fuzz/run.sh "$build" 2) >"$build.out" 2>&1
    local rc=$?
    local got=pass
    [ $rc -eq 0 ] || got=fail
    if [ "$got" != "$5" ]; then
        echo "FAIL: $1: fuzz/run.sh gave $got (exit $rc), expected $5"
        sed 's/^/    /' "$build.out"
        failures=$((failures + 1))
        return
    fi
    echo "ok: $1 ($got)"
}

check "all clean" clean clean clean pass
check "busy machine" busy clean clean pass
check "real hang" clean clean hang fail
check "crash" clean crash clean fail

# The input held up by the busy machine is kept apart from the faults, and was run alone.
if [ -e "$work/busy machine/fuzz/artifacts/questionfile-timeout-0123456789abcdef" ] ||
    [ ! -e "$work/busy machine/fuzz/slow/questionfile-timeout-0123456789abcdef" ]; then
    echo "FAIL: the slow input is not in fuzz/slow/ alone"
    failures=$((failures + 1))
fi
grep -q "machine was busy" "$work/busy machine.out" || {
    echo "FAIL: the busy machine is not named in the output"
    failures=$((failures + 1))
}
# A real hang leaves its input among the faults.
[ -e "$work/real hang/fuzz/artifacts/answer-timeout-0123456789abcdef" ] || {
    echo "FAIL: the hanging input is not left in fuzz/artifacts/"
    failures=$((failures + 1))
}

[ $failures -eq 0 ] || exit 1
echo "fuzz/run.sh: all cases as expected"

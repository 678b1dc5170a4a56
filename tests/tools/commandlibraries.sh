#!/usr/bin/env bash
# The commands run on Qt Core alone: none of them opens Qt Gui, Widgets, PrintSupport or
# TextToSpeech, which only the window needs; and the window starts without printing, speech,
# the class view's charts or libsodium, which it loads when first used. The dynamic linker says
# what each one opens.
#   tests/tools/commandlibraries.sh OLMARO
set -uo pipefail
olmaro=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CONFIG_DIRS=$work/xdg LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_DIRS"

# A library of one text and its question file, and a bank of one question.
mkdir -p "$work/biblio/textes/qcm"
printf 'Le renard et la cigogne.\r\n' >"$work/biblio/textes/renard.txt"
printf '1\r\nQui invite la cigogne ?\r\n2\r\nLe renard\r\nLe loup\r\n1\r\n' \
    >"$work/biblio/textes/qcm/renard.qst"
printf '::Fable:: Qui invite la cigogne ? {\n=Le renard\n~Le loup\n}\n' >"$work/fable.gift"

# opened NAME ARGUMENT...: the libraries the command opened, one a line, in $work/NAME.libs.
opened() {
    local name=$1
    shift
    rm -f "$work/ld".*
    LD_DEBUG=libs LD_DEBUG_OUTPUT=$work/ld "$olmaro" "$@" </dev/null >/dev/null 2>&1
    cat "$work/ld".* 2>/dev/null | sed -n 's|.*calling init: ||p' | sort -u >"$work/$name.libs"
}

check() {
    local name=$1
    shift
    opened "$name" "$@"
    local libs=$work/$name.libs
    if ! grep -q 'libQt6Core\.so' "$libs"; then
        fail "olmaro $*: the dynamic linker told nothing (no Qt Core among $(wc -l <"$libs") libraries)"
        return
    fi
    local window
    window=$(grep -E 'libQt6(Gui|Widgets|PrintSupport|TextToSpeech|XcbQpa)\.so|olmaro-window' "$libs")
    if [ -n "$window" ]; then
        fail "olmaro $* opens the window's libraries: $(basename -a $window | tr '\n' ' ')"
    else
        echo "ok: olmaro $* opens $(wc -l <"$libs") libraries, none of the window's"
    fi
}

check version --version
check help --help
check check --check "$work/biblio"
check import --import "$work/fable.gift" --output "$work/fable.qst"
[ -s "$work/fable.qst" ] || fail "olmaro --import wrote no question file"
check export --export "$work/biblio/textes/qcm/renard.qst" --format gift
check results --results-csv
check password --set-teacher-password

# The window, offscreen, up to its sign-in box: left a second once its platform is loaded. With no
# display and no session bus, nothing waits for a bus to be started.
rm -f "$work/ld".*
env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen LD_DEBUG=libs \
    LD_DEBUG_OUTPUT="$work/ld" "$olmaro" </dev/null >/dev/null 2>&1 &
window=$!
for _ in $(seq 100); do
    cat "$work/ld".* 2>/dev/null | grep -q 'calling init: .*libqoffscreen\.so' && break
    sleep 0.1
done
sleep 1
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
cat "$work/ld".* 2>/dev/null | sed -n 's|.*calling init: ||p' | sort -u >"$work/window.libs"
if ! grep -q 'libqoffscreen\.so' "$work/window.libs"; then
    fail "the window did not start (no offscreen platform among $(wc -l <"$work/window.libs") libraries)"
else
    late=$(grep -E 'libQt6(PrintSupport|TextToSpeech|Charts|OpenGL|OpenGLWidgets)\.so|libsodium|olmaro-(print|speech|classview)\.so' \
        "$work/window.libs")
    if [ -n "$late" ]; then
        fail "the window opens at its start what it needs later: $(basename -a $late | tr '\n' ' ')"
    else
        echo "ok: the window starts on $(wc -l <"$work/window.libs") libraries, without printing, speech, charts or libsodium"
    fi
fi
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Runs a test program as a screen reader's user runs the program: an X display, a session bus and
# the accessibility bus of its own, and Qt's bridge to that bus switched on, so that Qt hands its
# accessibility events to the platform as it does when a screen reader listens.
#   tests/access/onbus.sh PROGRAM [ARGUMENT...]
# Exits with the program's code, or 77 (skipped) when Xvfb or the accessibility bus is missing.
set -uo pipefail
for tool in Xvfb dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
    { echo "SKIP: the accessibility bus (at-spi2-core) is missing"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    grep -q '^[0-9]' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
grep -q '^[0-9]' "$work/display" 2>/dev/null || { echo "FAIL: Xvfb did not start"; exit 1; }

mkdir -m 700 "$work/runtime"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
# The session bus ends with the program, and the accessibility bus, started through it, with the
# session bus. Asking for its address starts it before the program looks for it.
dbus-run-session -- sh -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || { echo "FAIL: the accessibility bus did not start"; exit 1; }
    exec "$@"' sh "$@" 2> >(grep -v "^dbus-daemon\[" >&2)

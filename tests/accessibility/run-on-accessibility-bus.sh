#!/usr/bin/env bash
# Runs a program on a virtual display of its own with the accessibility bus that screen readers
# read, then a pyatspi walker against it; the walker's exit status is the result. With "--" for
# the walker the program is a test of its own, and its exit status is the result.
#   run-on-accessibility-bus.sh <program> <walker.py> [walker arguments…]
#   run-on-accessibility-bus.sh <test program> --
# Exits with 77 (skipped) when Xvfb, the session bus, the accessibility bus or pyatspi is missing.
set -uo pipefail

skip=77
program=$1
walker=$2
shift 2
python=/usr/bin/python3

need() {
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is missing"; exit $skip; }
}
need Xvfb
need dbus-run-session
need dbus-send
need xprop
if [ "$walker" != "--" ]; then
    [ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null ||
        { echo "SKIP: pyatspi is missing"; exit $skip; }
fi

if [ -z "${VEXTO_ON_BUS:-}" ]; then
    work=$(mktemp -d)
    # Xvfb picks a free display itself and writes its number once it takes clients.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1200x24 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    stop_display() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"; }
    trap stop_display EXIT
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    number=$(tr -d '\n' <"$work/display")
    [ -n "$number" ] || { echo "SKIP: Xvfb did not start"; exit $skip; }
    # The accessibility bus puts its socket below XDG_RUNTIME_DIR: one of its own, so runs beside
    # each other never meet.
    mkdir -m 700 "$work/runtime"
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY=":$number" VEXTO_ON_BUS=1 \
        dbus-run-session -- "$0" "$program" "$walker" "$@"
    exit $?
fi

# Inside the session bus: start the accessibility bus and tell the toolkit where it is; without
# the root window's property Qt 5.15 may never appear on it.
address=$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
[ -n "$address" ] || { echo "SKIP: no accessibility bus"; exit $skip; }
xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
export AT_SPI_BUS_ADDRESS="$address"

if [ "$walker" = "--" ]; then
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$program"
    exit $?
fi

out=$(mktemp)
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$program" >"$out" 2>&1 &
host=$!
stop_host() { kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; rm -f "$out"; }
trap stop_host EXIT
for _ in $(seq 300); do
    grep -q '^ready' "$out" && break
    kill -0 "$host" 2>/dev/null || { cat "$out"; echo "FAIL: the program ended early"; exit 1; }
    sleep 0.05
done
grep -q '^ready' "$out" || { cat "$out"; echo "FAIL: the program never got ready"; exit 1; }
"$python" "$walker" "$@"
status=$?
[ $status -eq 0 ] || cat "$out"
exit $status

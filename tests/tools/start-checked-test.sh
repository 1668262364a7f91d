#!/usr/bin/env bash
# The start check of tools/run and the package's starter, with the real client: on a display
# that does not exist it fails with the client's words; where the client comes up it succeeds
# and leaves it running.
set -uo pipefail
client=$(realpath "$1")
checked=$(realpath "$2")
work=$(mktemp -d)
trap '[ -z "${client_pid:-}" ] || kill "$client_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/install/bin"
cp "$client" "$work/install/bin/Vexto"
cd "$work/install"
# shellcheck source=../../packaging/start-checked.sh
source "$checked"
export VEXTO_NEWS_HOST=127.0.0.1:1
unset WAYLAND_DISPLAY
status=0

if (unset QT_QPA_PLATFORM && export DISPLAY=:170.7 && start_client_checked) 2>"$work/said"; then
    echo "FAIL: the start on a missing display was taken for a success"
    status=1
fi
if ! grep -q "could not connect to display" "$work/said"; then
    echo "FAIL: the client's words on a missing display were not shown; it said:"
    cat "$work/said"
    status=1
fi

start_patience=20
if ! (unset DISPLAY && export QT_QPA_PLATFORM=offscreen && start_client_checked &&
    echo "$client_pid" >"$work/pid") 2>"$work/said"; then
    echo "FAIL: a client that came up was taken for a failure; it said:"
    cat "$work/said"
    status=1
fi
client_pid=$(cat "$work/pid" 2>/dev/null)
if ! kill -0 "${client_pid:-0}" 2>/dev/null; then
    echo "FAIL: the client that came up is not running"
    status=1
fi
exit "$status"

# Sourced by tools/run and put into the package's starter: starts the client of the current
# folder (bin/Vexto) on its own, as the launcher does, and waits until it has come up: its
# window shows (where xdotool can look on an X display) or it is still running after
# start_patience tenths of a second. A client that ends before says why: its output goes to
# the terminal and start_client_checked fails with its exit status (1 for 0). client_pid names
# the client.
start_patience=100

start_client_checked() {
    start_output=$(mktemp "${TMPDIR:-/tmp}/vexto-start.XXXXXX")
    setsid bin/Vexto </dev/null >"$start_output" 2>&1 &
    client_pid=$!
    start_waited=0
    # Without the shell's notice of a client ended by a signal: it would say it a second time.
    while kill -0 "$client_pid" 2>/dev/null; do
        if [ "$start_waited" -ge "$start_patience" ] || { [ -n "${DISPLAY:-}" ] &&
            command -v xdotool >/dev/null 2>&1 &&
            xdotool search --onlyvisible --pid "$client_pid" >/dev/null 2>&1; }; then
            # The client goes on writing into the file, which no longer has a name.
            rm -f "$start_output"
            return 0
        fi
        sleep 0.1
        start_waited=$((start_waited + 1))
    done 2>/dev/null
    start_status=0
    wait "$client_pid" 2>/dev/null || start_status=$?
    [ "$start_status" -ne 0 ] || start_status=1
    echo "Vexto ended at its start (exit status $start_status):" >&2
    cat "$start_output" >&2
    rm -f "$start_output"
    return "$start_status"
}

# Sourced by tools/screenshots and bench/startup: a virtual X display of its own and a list of
# started programs that are stopped, by their PIDs, when the script exits.
#
#     limit=600                 # seconds; Xvfb stops by itself after this
#     source tools/virtual-display.sh
#     some_program & pids+=($!)

pids=()
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime_dir"
stop_all() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime_dir"
}
trap stop_all EXIT

# Clients try the abstract socket before the socket file, so a number is free only when its
# lock file, its socket file and its abstract socket are all absent.
display_is_free() {
    local n=$1
    [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] &&
        ! grep -q -E " @?/tmp/\.X11-unix/X$n\$" /proc/net/unix 2>/dev/null
}

# The X server on display n is the Xvfb started by process $2: the lock file names a child of
# it, and every socket listed under the display's two names is one of that child's.
display_belongs_to() {
    local n=$1 starter=$2 server own name inode found
    server=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock") || return 1
    [ -n "$server" ] && [ "$(ps -o ppid= -p "$server" | tr -d ' ')" = "$starter" ] || return 1
    own=$(for fd in /proc/"$server"/fd/*; do readlink "$fd"; done 2>/dev/null)
    for name in "/tmp/.X11-unix/X$n" "@/tmp/.X11-unix/X$n"; do
        found=0
        for inode in $(awk -v name="$name" '$8 == name { print $7 }' /proc/net/unix); do
            grep -qxF "socket:[$inode]" <<<"$own" || return 1
            found=1
        done
        [ "$found" -eq 1 ] || return 1
    done
}

# Xvfb given -displayfd takes no lock file, so it is given a number that is free; another
# program may take that number first, then the next one is tried.
start_virtual_display() {
    local n starter deadline
    for n in $(seq 200 999); do
        display_is_free "$n" || continue
        timeout "$limit" Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
        starter=$!
        deadline=$((SECONDS + 20))
        while kill -0 "$starter" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
            if display_belongs_to "$n" "$starter"; then
                pids+=("$starter")
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        kill "$starter" 2>/dev/null || true
        wait "$starter" 2>/dev/null || true
    done
    echo "no virtual X display could be started" >&2
    return 1
}

start_virtual_display
timeout 20 sh -c 'until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done'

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

# Xvfb picks a free display itself and writes its number to fd 3.
timeout "$limit" Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp \
    3>"$runtime_dir/display" >/dev/null 2>&1 &
pids+=($!)
timeout 20 sh -c "until grep -q . '$runtime_dir/display'; do sleep 0.05; done"
export DISPLAY=":$(cat "$runtime_dir/display")"
timeout 20 sh -c 'until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done'

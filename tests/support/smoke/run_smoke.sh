#!/bin/bash
# Starts the built program under a virtual X server (the xcb platform, as on a desktop) on a
# copy of the sample folder, waits for its main window, closes it through the window
# manager's close request and expects the program to exit with 0.
#
#     run_smoke.sh TAPESHELF-EXECUTABLE X11-CLOSE-WINDOW EXAMPLES-FOLDER
set -u
app=$1
closer=$2
examples=$3

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is missing: run make deps"
    exit 1
fi

work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
show_logs() {
    echo "--- program output"; cat "$work/app.log" 2>/dev/null
    echo "--- Xvfb output"; cat "$work/xvfb.log" 2>/dev/null
}

# The program folder is the executable's folder: the sample files go beside a copy of it.
cp -r "$examples"/. "$work"/
cp "$app" "$work/tapeshelf"

# Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9]\+$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^[0-9]\+$' "$work/display" 2>/dev/null; then
    echo "Xvfb did not start"; show_logs; exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

(cd "$work" && QT_QPA_PLATFORM=xcb exec ./tapeshelf Sample.xml) >"$work/app.log" 2>&1 &
app_pid=$!

if ! "$closer" "Tapeshelf" 60; then
    echo "the main window did not appear"; show_logs; exit 1
fi

for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "the program did not close on the close request"; show_logs; exit 1
fi
wait "$app_pid"
status=$?
app_pid=
if [ "$status" -ne 0 ]; then
    echo "the program exited with $status"; show_logs; exit 1
fi
echo "the program closed and exited with 0"

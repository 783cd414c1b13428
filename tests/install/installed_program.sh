#!/usr/bin/env bash
# Starts an installed Tapeshelf under Xvfb, as a user whose data folder is empty.
#   installed_program.sh prefix BUILD_DIR   cmake --install into a read-only scratch prefix
#   installed_program.sh package BUILD_DIR  the Debian package: installed on this machine when
#                                           run as root (and removed again), else unpacked
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
installed_package=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$installed_package" ] && dpkg_waiting -r tapeshelf || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/program.log" ] && cat "$work/program.log"; exit 1; }

# dpkg refuses at once while another process holds the package database: wait for it.
dpkg_waiting() {
    for _ in $(seq 120); do
        if dpkg "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
        grep -qi "lock" "$work/dpkg.log" || { cat "$work/dpkg.log"; return 1; }
        sleep 1
    done
    cat "$work/dpkg.log"
    return 1
}

for tool in Xvfb xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

case "$mode" in
prefix)
    cmake --install "$build" --prefix "$work/prefix" >/dev/null
    chmod -R a-w "$work/prefix"
    program="$work/prefix/bin/tapeshelf"
    share="$work/prefix/share"
    ;;
package)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) ||
        fail "cpack could not build the package"
    deb=$(ls "$work"/deb/*.deb)
    info=$(dpkg-deb --info "$deb")
    grep -q "Depends: .*libqt6widgets6" <<<"$info" || fail "the package declares no Qt dependency"
    if [ "$(id -u)" = 0 ]; then
        # The package goes into the machine's own /usr: a second run of this test from
        # another build folder would install and remove it under our feet, so the runs
        # take turns.
        exec 9>/tmp/tapeshelf-installed-package.lock
        flock -w 170 9 || fail "another run of this test holds the installed package"
        dpkg_waiting -i "$deb" || fail "dpkg could not install the package"
        installed_package=yes
        program=/usr/bin/tapeshelf
        share=/usr/share
    else
        dpkg -x "$deb" "$work/root"
        program="$work/root/usr/bin/tapeshelf"
        share="$work/root/usr/share"
    fi
    ;;
*) fail "unknown mode $mode" ;;
esac

[ -x "$program" ] || fail "no executable at $program"
[ -f "$share/applications/tapeshelf.desktop" ] || fail "no application entry"
[ -f "$share/icons/hicolor/48x48/apps/tapeshelf.png" ] || fail "no 48x48 icon"
[ -f "$share/icons/hicolor/scalable/apps/tapeshelf.svg" ] || fail "no scalable icon"
[ -f "$share/tapeshelf/Sample.xml" ] || fail "no sample catalog"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$share/applications/tapeshelf.desktop" || fail "application entry invalid"
fi

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/Tapeshelf"

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# Waits until a window whose name starts with $1 is shown, or fails.
wait_for_window() {
    for _ in $(seq 150); do
        windows=$(xwininfo -root -tree 2>/dev/null || true)
        grep -q "\"$1" <<<"$windows" && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing \"$1\""
        sleep 0.1
    done
    fail "no window \"$1\" appeared"
}

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for_window "Tapeshelf: Sample"
# No question and no error report: the main window is the program's only window.
sleep 1
others=$(xwininfo -root -tree | grep '("tapeshelf" "Tapeshelf")' | grep -v '"Tapeshelf: Sample' || true)
[ -z "$others" ] || fail "the first start showed another window: $others"
for f in formats.ini Sample.xml tapeshelf.html tapeshelf.ini; do
    [ -f "$data/$f" ] || fail "the data folder holds no $f"
done
ls "$data"/Formats/*.bmp >/dev/null 2>&1 || fail "the data folder holds no format icons"
grep -q "0=$data/Sample.xml" "$data/tapeshelf.ini" || fail "the recent files were not kept in the data folder"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true

# A second start is no first start: the catalog picker is offered, and the settings stand.
QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for_window "Select Catalog"
grep -q "0=$data/Sample.xml" "$data/tapeshelf.ini" || fail "the settings were lost on restart"
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true
program_pid=""

# The command-line tool beside the program works in the same program folder.
cli="$(dirname "$program")/tapeshelf-cli"
[ -x "$cli" ] || fail "no tapeshelf-cli beside the program"
"$cli" --help >"$work/cli.log" 2>&1 || fail "tapeshelf-cli --help failed"
printf 'Date,Venue,Format\n1999-12-31,Installed Hall,InstalledFormat\n' >"$work/in.csv"
cp "$data/Sample.xml" "$work/copy.xml"
"$cli" import-csv "$work/in.csv" "$work/copy.xml" >"$work/cli.log" 2>&1 ||
    { cat "$work/cli.log"; fail "tapeshelf-cli import-csv failed"; }
grep -qx "imported: 1" "$work/cli.log" || { cat "$work/cli.log"; fail "tapeshelf-cli imported nothing"; }
grep -q "^InstalledFormat=Unclassified" "$data/formats.ini" ||
    fail "tapeshelf-cli did not use the window's program folder"

if [ -n "$installed_package" ]; then
    dpkg_waiting -r tapeshelf || fail "dpkg could not remove the package"
    installed_package=""
    [ ! -e /usr/bin/tapeshelf ] || fail "the executable is still there after removal"
    [ ! -e /usr/bin/tapeshelf-cli ] || fail "tapeshelf-cli is still there after removal"
    [ ! -e /usr/share/applications/tapeshelf.desktop ] || fail "the application entry is still there"
fi
echo "PASS: $mode"

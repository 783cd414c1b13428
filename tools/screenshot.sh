#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program under Xvfb on the sample catalog, a listing
# selected. Needs xvfb, xdotool and imagemagick; run after `make build`.
set -euo pipefail
exec 2> >(grep -v XGetInputFocus >&2)
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $program $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/build/bin/tapeshelf" "$work/" && cp -r "$top/examples/." "$work/"
export DISPLAY=":$((100 + RANDOM % 800))"
Xvfb "$DISPLAY" -screen 0 820x640x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
(cd "$work" && HOME="$work" QT_QPA_PLATFORM=xcb ./tapeshelf Sample.xml >/dev/null 2>&1) & program=$!
sleep 2
# Open the 1972 group and select its first listing.
window=$(xdotool search --name "Tapeshelf: Sample" | head -1)
xdotool windowmove "$window" 0 0
sleep 0.5
xdotool mousemove 70 55 click 1
sleep 0.3
xdotool key Right Down
sleep 1
import -window root -crop 800x600+0+0 "$top/docs/screenshot.png"
echo "wrote docs/screenshot.png"

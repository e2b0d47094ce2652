#!/usr/bin/env bash
# The window on Windows, under Wine, as a user has it: the zip unpacked into a folder whose name
# has letters beyond ASCII, vorlek.exe started from there (it makes VorlekII.mdb beside itself),
# a screenshot of it, a whole upload through it to vorlek-meter on a pseudo-terminal that Wine
# calls COM5 - byte for byte and at the pace of the Linux window's upload of the same file - and
# an edit typed into its grid, read back by the Linux build's vorlek-db.
#   tests/windows/window-check.sh BUILD_WINDOWS_WINDOW LINUX_BIN
# BUILD_WINDOWS_WINDOW holds Digital-Vorlek-windows-x64.zip; LINUX_BIN the Linux build's vorlek,
# vorlek-db and vorlek-meter. The screenshots are left in BUILD_WINDOWS_WINDOW/window-check/.
# VORLEK_DISPLAY chooses the X display it starts (default :25).
set -euo pipefail

build=$(realpath "$1")
linux=$(realpath "$2")
zip=$build/Digital-Vorlek-windows-x64.zip
wine=${VORLEK_WINE:-/usr/lib/wine/wine64}
wineserver=${VORLEK_WINESERVER:-/usr/lib/wine/wineserver}
display=${VORLEK_DISPLAY:-:25}
records=288

export WINEPREFIX=$build/wine-prefix-window WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=$display LC_ALL=C.UTF-8 LANG=C.UTF-8
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

out=$build/window-check
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok   $*"
}

seconds_since() {
    local now
    now=$(date +%s%N)
    printf '%d.%02d' $(((now - $1) / 1000000000)) $(((now - $1) / 10000000 % 100))
}

# `wait_for SECONDS COMMAND...`: true once COMMAND succeeds, false after SECONDS.
wait_for() {
    local limit=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.2
    done
}

start=$(date +%s%N)

# The screen: Xvfb with a window manager, as a desktop has one (focus and activation).
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 xdpyinfo -display "$display" >/dev/null 2>&1 ||
    wait_for 10 xdotool getmouselocation >/dev/null 2>&1 || {
    echo "FAIL no X server on $display (see $out/xvfb.log)"
    exit 1
}
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)

"$wine" wineboot --init >/dev/null 2>&1 || true
echo "wine ready in $(seconds_since "$start") s"

# 1. The zip as a user unpacks it.
folder="$scratch/Uydu Ölçer"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
program_dir="$folder/Digital-Vorlek"
for f in vorlek.exe vorlek-db.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
    libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    [ -f "$program_dir/$f" ] || fail "the zip lacks $f"
done
if (cd "$folder" && find . -iname '*.mdb' | grep -q .); then
    fail "the zip holds a channel database"
else
    ok "the zip holds the programs and their DLLs, no database"
fi

# `meter NAME`: vorlek-meter on a pseudo-terminal of its own, until it holds every record;
# prints the pseudo-terminal. Its listing goes to $scratch/NAME.meter, its memory to NAME.bin.
meter() {
    local name=$1
    "$linux/vorlek-meter" --pty --records "$records" --dump "$scratch/$name.bin" \
        >"$scratch/$name.meter" 2>&1 &
    echo $! >"$scratch/$name.pid"
    wait_for 10 grep -q "listening on" "$scratch/$name.meter" || return 1
    sed -n 's/^vorlek-meter: listening on //p' "$scratch/$name.meter"
}

# `window_id TITLE`: the X window of the program's main window.
window_id() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

# `upload WINDOW PORT NAME`: through the window with the keyboard as a user goes - the port
# box has the focus when the window opens: the port typed into it, Connect, UPLOAD - then
# waits for the meter NAME to hold every record; prints the seconds from UPLOAD to the last.
upload() {
    local window=$1 port=$2 name=$3
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$port"
    xdotool key Tab space
    sleep 1
    xdotool key Tab
    sleep 0.3
    local t0 pid
    pid=$(cat "$scratch/$name.pid")
    t0=$(date +%s%N)
    xdotool key space
    # vorlek-meter stops 0.3 s after the last record arrived.
    wait_for 120 bash -c "! kill -0 $pid 2>/dev/null" || return 1
    local now
    now=$(date +%s%N)
    echo $(((now - t0) / 1000000 - 300))
}

# 2. vorlek.exe from the unpacked folder; Wine calls the meter's pseudo-terminal COM5, and one
# more port beyond COM8 (COM12, the same line), which the port box lists after COM8.
pty=$(meter wine) || {
    echo "FAIL vorlek-meter did not start: $(cat "$scratch/wine.meter")"
    exit 1
}
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$pty" /f >/dev/null 2>&1
"$wine" reg add 'HKLM\Software\Wine\Ports' /v COM12 /d "$pty" /f >/dev/null 2>&1
# Wine maps its ports when it starts.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

launched=$(date +%s%N)
"$wine" "$program_dir/vorlek.exe" >"$out/vorlek.exe.log" 2>&1 &
pids+=($!)
wine_window=""
find_wine_window() {
    wine_window=$(window_id "Digital Vorlek")
    [ -n "$wine_window" ]
}
if ! wait_for 90 find_wine_window; then
    import -window root "$out/no-window.png" 2>/dev/null || true
    echo "FAIL vorlek.exe showed no window in 90 s (screen in $out/no-window.png):"
    tail -20 "$out/vorlek.exe.log"
    exit 1
fi
echo "vorlek.exe: window shown $(seconds_since "$launched") s after the start"
sleep 2
import -window root "$out/window.png"
ok "screenshot: $out/window.png"

db=$program_dir/VorlekII.mdb
if [ -f "$db" ]; then
    ok "VorlekII.mdb made beside the program in '$program_dir'"
else
    fail "no VorlekII.mdb beside the program"
fi
satellites=$("$linux/vorlek-db" export "$db" T_SatList | tail -n +2 | wc -l)
[ "$satellites" -eq 32 ] && ok "the list the window shows has 32 satellites" ||
    fail "the list has $satellites satellites"
# The Linux window uploads the same file, as it was before the edit below.
mkdir -p "$scratch/linux"
cp "$db" "$scratch/linux/VorlekII.mdb"

# The port box, opened: COM1 to COM8, then the ports Windows has beyond them.
xdotool windowactivate --sync "$wine_window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+Down
sleep 1
import -window root "$out/port-list.png"
xdotool key Escape
sleep 0.3

# A port that is not there: Connect fails, and the button's tooltip gives the system's reason
# (the screenshot shows it; the button sits at 96,0 and is 75 by 33).
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 COM9
xdotool key Tab space
sleep 0.5
xdotool mousemove --window "$wine_window" 133 16
sleep 2
import -window root "$out/connect-failed.png"
xdotool mousemove 0 0
xdotool key shift+Tab
sleep 0.3

# 3. The upload through the window under Wine.
if wine_ms=$(upload "$wine_window" COM5 wine); then
    echo "upload under Wine: $records records in $((wine_ms / 1000)).$((wine_ms % 1000 / 100)) s"
else
    fail "the upload under Wine did not end in 120 s: $(tail -1 "$scratch/wine.meter")"
    wine_ms=0
fi
import -window root "$out/uploaded.png"

# 4. An edit typed into the grid: the focus goes on from UPLOAD to the page's tab and to the
# grid, whose current cell is the first satellite's name; leaving the row writes it.
xdotool key Tab Tab
sleep 0.3
xdotool type --delay 40 "Wine 42E"
xdotool key Return Down
edited() {
    "$linux/vorlek-db" export "$db" T_SatList 2>/dev/null | tr -d '\r' | grep -qx '1,Wine 42E'
}
if wait_for 10 edited; then
    ok "the name typed into the grid under Wine is in the file, read by the Linux vorlek-db"
else
    fail "the grid edit did not reach the file: $("$linux/vorlek-db" export "$db" T_SatList | sed -n 2p)"
fi
import -window root "$out/edited.png"
xdotool key --clearmodifiers alt+F4
wait_for 20 bash -c "! xdotool search --onlyvisible --name '^Digital Vorlek\$' >/dev/null 2>&1" ||
    fail "vorlek.exe did not close"
"$wineserver" -k 2>/dev/null || true

# 5. The Linux window's upload of the same file.
pty=$(meter linux) || {
    echo "FAIL vorlek-meter did not start: $(cat "$scratch/linux.meter")"
    exit 1
}
QT_QPA_PLATFORM=xcb "$linux/vorlek" "$scratch/linux/VorlekII.mdb" >"$out/vorlek.log" 2>&1 &
linux_pid=$!
pids+=("$linux_pid")
linux_window=""
find_linux_window() {
    linux_window=$(window_id "Digital Vorlek")
    [ -n "$linux_window" ]
}
wait_for 30 find_linux_window || fail "the Linux window did not show"
sleep 1
if linux_ms=$(upload "$linux_window" "$pty" linux); then
    echo "upload on Linux:  $records records in $((linux_ms / 1000)).$((linux_ms % 1000 / 100)) s"
else
    fail "the upload on Linux did not end in 120 s"
    linux_ms=0
fi
kill "$linux_pid" 2>/dev/null || true

if cmp -s "$scratch/wine.bin" "$scratch/linux.bin"; then
    ok "the meter's memory after the upload under Wine is byte for byte the Linux window's"
else
    fail "the meter's memory differs from the Linux window's upload"
    cmp "$scratch/wine.bin" "$scratch/linux.bin" | head -3 || true
fi
grep -v "listening on" "$scratch/wine.meter" >"$out/wine.meter"
grep -v "listening on" "$scratch/linux.meter" >"$out/linux.meter"
if cmp -s "$out/wine.meter" "$out/linux.meter"; then
    ok "the meter's listings are the same: $(tail -1 "$out/wine.meter")"
else
    fail "the meter's listings differ"
    diff "$out/wine.meter" "$out/linux.meter" | head -5 || true
fi
# The pace is the meter's and the 50 ms receive tick's: about 14.4 s for 288 records on both.
if [ "$wine_ms" -gt 0 ] && [ "$linux_ms" -gt 0 ]; then
    diff_ms=$((wine_ms - linux_ms))
    if [ "${diff_ms#-}" -le 2000 ] && [ "$wine_ms" -le 20000 ]; then
        ok "the same pace: $wine_ms ms under Wine, $linux_ms ms on Linux"
    else
        fail "the pace differs: $wine_ms ms under Wine, $linux_ms ms on Linux"
    fi
fi

echo "windows window check: $failures failed, $(seconds_since "$start") s"
[ "$failures" -eq 0 ]

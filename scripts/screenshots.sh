#!/usr/bin/env bash
# Starts each program on a virtual screen, opens every one of its windows as a user would and
# saves a picture of each, to compare with the layouts.
#
#   scripts/screenshots.sh [--scale N] [build-dir] [output-dir]
#
# The programs come from build-dir (default build/release; they are built there first), the
# pictures go to output-dir (default build/screenshots):
#   quarvel-form1-area.png, quarvel-form1-carboplatin.png, quarvel-form2.png, quarvel-form3.png,
#   kelvio-frmmain.png, ostrand-frmmain.png, ostrand-frmabout.png, ostrand-frmabout-mail-link.png,
# and the calculators once more with figures typed in and worked out:
#   quarvel-form1-area-figures.png, quarvel-form1-carboplatin-figures.png, kelvio-frmmain-figures.png
# and both panels of Quarvel with slips that it marks (a comma for a point in the height; a
# creatinine in mg/dL, and clearances above the usual cap):
#   quarvel-form1-area-marked.png, quarvel-form1-carboplatin-marked.png
# and the print preview of the sheet for the second check, of an elderly patient whose low
# creatinine gets the floored dose beside the shown one:
#   quarvel-print-preview.png
# and Kelvio with a height typed in metres, marked, and the print preview of its sheet once a
# weight slipped by ten was typed too and the result went stale:
#   kelvio-frmmain-marked.png, kelvio-print-preview.png
# There is no window manager on the virtual screen, so the pictures show client areas only,
# without title bars.
#
# --scale N draws every window N times as large, as on a high-resolution screen
# (QT_SCALE_FACTOR=N); the pictures are then named with "@Nx", quarvel-form2@2x.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scale=1
if [[ "${1:-}" == "--scale" ]]; then
    scale="${2:?--scale needs a whole number}"
    shift 2
fi
if ! [[ "$scale" =~ ^[1-9]$ ]]; then
    echo "--scale takes a whole number from 1 to 9" >&2
    exit 2
fi
suffix=""
if (( scale != 1 )); then
    suffix="@${scale}x"
    export QT_SCALE_FACTOR="$scale"
fi

build="${1:-build/release}"
out="${2:-build/screenshots}"

scripts/deps.sh --tests
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target Quarvel Kelvio Ostrand controlplaces
mkdir -p "$out"

# Window titles are matched as UTF-8.
export LC_ALL=C.UTF-8

source scripts/virtualscreen.sh

# What this script started, ended by their ids: the programs first, then the screen.
programs=()
scratch=$(mktemp -d)
finish() {
    local pid
    for pid in "${programs[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    stop_virtual_screen
    rm -rf "$scratch"
}
trap finish EXIT

start_virtual_screen

# Every program is started with the plugin tools/controlplaces, which writes down where the
# named controls of each of its shown windows lie, one file a window in the program's folder
# of places. The steps below name windows and controls; the plugin's files give the pixels.
export QT_PLUGIN_PATH="$PWD/$build/tools/plugins"
places=""

# Starts a program in the background; its settings and caches go to a scratch home.
start() {
    places="$scratch/places/$(basename "$1")"
    mkdir -p "$places"
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        QT_QPA_GENERIC_PLUGINS="controlplaces:$places" \
        "$@" >"$scratch/$(basename "$1").log" 2>&1 &
    programs+=("$!")
}

# The native id of the running program's shown window with this objectName, once it is there.
window() {
    for _ in $(seq 200); do
        if [[ -s "$places/$1" ]]; then
            awk '$1 == "window" { print $2 }' "$places/$1"
            return
        fi
        sleep 0.1
    done
    echo "no window $1 came up" >&2
    return 1
}

# The id of the shown window with exactly this title, once it is there: for windows without a
# name of their own, such as a message box.
titled() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return
        fi
        sleep 0.1
    done
    echo "no window \"$1\" came up" >&2
    return 1
}

# The size of a window as WIDTHxHEIGHT.
size_of() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# Moves the pointer onto a control of a window, both named: onto its middle, or onto the point
# X Y of the control (in the layout's pixels from its top-left corner).
point() {
    local window=$1 control=$2 left top width height
    read -r left top width height < <(awk -v name="$control" '$1 == name { print $2, $3, $4, $5 }' "$places/$window") || true
    if [[ -z "$left" ]]; then
        echo "$window has no control $control" >&2
        return 1
    fi
    local x=$(( left + width / 2 )) y=$(( top + height / 2 ))
    [[ -n "${3:-}" ]] && x=$(( left + $3 * scale ))
    [[ -n "${4:-}" ]] && y=$(( top + $4 * scale ))
    xdotool mousemove --window "$(window "$window")" "$x" "$y"
}

# Clicks a control of a window, both named, where point puts the pointer.
click() {
    point "$@"
    xdotool click 1
    sleep 0.5
}

# Clicks into a box of a window, both named, and types `text` there.
type_into() {
    click "$1" "$2"
    xdotool type --delay 30 "$3"
}

# Clicks into a box of a window, both named, and types `text` over what it holds.
retype() {
    click "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 30 "$3"
}

# A picture of a window, by its objectName, after it has had `settle` seconds (default 0.5) to
# finish drawing.
shot() {
    local id
    id=$(window "$1")
    sleep "${3:-0.5}"
    import -window "$id" -strip "$out/$2$suffix.png"
    echo "$out/$2$suffix.png ($(size_of "$id"))"
}

# The steps. Windows and controls go by their objectNames, as in the .ui files; a new picture is
# a few more lines such as
#   type_into Form1 Text1 170
#   click Form1 Command1
#   shot Form1 quarvel-form1-cleared

# Quarvel: both panels of the main window, as they start, with figures worked out and with
# slips marked, the explanation and the About window.
start "$build/dosecalc/Quarvel"
shot Form1 quarvel-form1-area
type_into Form1 Text1 170 # height
type_into Form1 Text2 60  # weight
type_into Form1 Text3 100 # dose per m²
shot Form1 quarvel-form1-area-figures
retype Form1 Text1 170,5 # a comma for a point: read as 170
shot Form1 quarvel-form1-area-marked
click Form1 Option2 13 # by its round button
shot Form1 quarvel-form1-carboplatin
type_into Form1 Text4 60 # age
type_into Form1 Text5 70 # weight
type_into Form1 Text6 88 # creatinine
shot Form1 quarvel-form1-carboplatin-figures
retype Form1 Text4 30  # a young,
retype Form1 Text5 80  # heavy patient
retype Form1 Text6 1.1 # with creatinine in mg/dL
shot Form1 quarvel-form1-carboplatin-marked
retype Form1 Text4 75 # an elderly,
retype Form1 Text5 50 # light patient
retype Form1 Text6 45 # with a low creatinine
xdotool key ctrl+p
shot PrintPreview quarvel-print-preview 1
xdotool key Escape
sleep 0.5
click Form1 Command3
shot Form2 quarvel-form2
click Form1 Command5
shot Form3 quarvel-form3

# Kelvio: its one window, as it starts, with a man's resting energy worked out, with a height
# in metres marked, and the sheet for the second check of a result gone stale.
start "$build/energy/Kelvio"
shot frmmain kelvio-frmmain
type_into frmmain Text1 70  # weight
type_into frmmain Text2 175 # height
type_into frmmain Text3 30  # age
click frmmain Command1
shot frmmain kelvio-frmmain-figures
retype frmmain Text2 1.75 # the height in metres
click frmmain Command1
shot frmmain kelvio-frmmain-marked
retype frmmain Text1 700 # a weight slipped by ten: the result no longer answers the boxes
xdotool key ctrl+p
shot PrintPreview kelvio-print-preview 1
xdotool key Escape

# Ostrand: the main window, then the About window, plain and with the pointer on the mail link.
# The browser engine's sandbox cannot start as root; the tests switch it off the same way.
if (( EUID == 0 )); then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
start "$build/ipupdate/Ostrand"
# A message of the start-up checks comes before the main window, under the same title.
first=$(titled "Ostrand")
if [[ "$(size_of "$first")" != "$(( 312 * scale ))x$(( 166 * scale ))" ]]; then
    import -window "$first" -strip "$out/ostrand-message$suffix.png"
    echo "$out/ostrand-message$suffix.png ($(size_of "$first"))"
    xdotool key --window "$first" Return
fi
shot frmmain ostrand-frmmain
click frmmain Command2
shot frmabout ostrand-frmabout
point frmabout Label2
# Taken before the link's tooltip comes up over the web link below it.
shot frmabout ostrand-frmabout-mail-link 0.2

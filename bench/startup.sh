#!/usr/bin/env bash
# Start-up against a bare Qt window, measured side by side in one run.
#
#   bench/startup.sh [--first] [--before OLD] [PLUMVANE] [RUNS]
#     --first   time the first start in a folder (the database and its tables are made then);
#               by default every run starts like the days after: the database exists
#     --before  an earlier build of the program, run in the same rounds, so a change is measured
#               against what it replaces under the same load
#     PLUMVANE  the built program (default: build-rel/app/plumvane next to this folder)
#     RUNS      runs of each program, interleaved (default 15)
#
# Prints the median time from start to the window painted, the processor time used until then,
# the median peak resident memory, and the ratio of each room's medians to the bare window's. On a
# busy machine the processor times are the steadier figure; running the script under nice -n -20
# helps too. Build the program as Release for figures worth keeping.
#
# How "painted" is observed: both programs run on a private X server (Xvfb, no window manager)
# and paint_watch asks the server's DAMAGE extension to report every pixel drawn on the screen.
# The clock starts just before exec and stops when the server has drawn 450 x 800 distinct pixels.
# The room's tray stand-in is far smaller, so the count is reached only when the 450 x 800 window
# is drawn; where mapping first clears a window to its background, Qt's first paint follows in
# well under a millisecond. Nothing in the program is changed or told that it is timed. Peak
# resident memory is the child's VmHWM a moment after the paint, so work queued for the first
# turns of the message loop counts too.
#
# Each run of the program gets a fresh program folder, a copy of one where the program ran before
# (with --first, of the bare executable), and its own settings folder, so a copy running
# elsewhere for the same user cannot hold the single-instance lock.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
first=0
before=""
while [ $# -gt 0 ]; do
    case $1 in
    --first) first=1 ;;
    --before)
        before=${2:?--before needs a program}
        shift
        ;;
    *) break ;;
    esac
    shift
done
program=${1:-$here/../build-rel/app/plumvane}
runs=${2:-15}
settle_ms=300
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
[ -z "$before" ] || [ -x "$before" ] || { echo "no program at $before" >&2; exit 1; }

work=$(mktemp -d)
xpid=""
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cxxflags="-O2 -std=c++20 -fPIC"
# shellcheck disable=SC2046
c++ $cxxflags -o "$work/bare_window" "$here/bare_window.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)
# shellcheck disable=SC2046
c++ $cxxflags -o "$work/paint_watch" "$here/paint_watch.cpp" \
    $(pkg-config --cflags --libs xcb xcb-damage)
QT_QPA_PLATFORM=offscreen "$work/bare_window" --write "$work/picture.jpg"

# -displayfd picks a free display number and says it once the server accepts clients.
mkfifo "$work/displayfd"
exec {dfd}<>"$work/displayfd"
Xvfb -displayfd "$dfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
read -r -t 10 -u "$dfd" display || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
export QT_QPA_PLATFORM=xcb

mkdir "$work/template"
cp "$program" "$work/template/plumvane"
# Each run starts the program given ($1) from a fresh folder made from the template, which holds
# the database.
run_room() {
    local folder
    folder=$(mktemp -d "$work/room.XXXX")
    cp -r "$work/template/." "$folder/"
    cp "$1" "$folder/plumvane"
    XDG_CONFIG_HOME=$folder/config "$work/paint_watch" 450 800 $settle_ms -- "$folder/plumvane"
    rm -rf "$folder"
}
run_bare() {
    "$work/paint_watch" 450 800 $settle_ms -- "$work/bare_window" "$work/picture.jpg"
}

# Unmeasured runs fill the file cache, as on a machine where both ran before, and leave the folder
# that later runs start from. The room runs twice: its second start still writes the database's
# version, every start after that only reads.
for _ in 1 2; do
    XDG_CONFIG_HOME=$work/template/config "$work/paint_watch" 450 800 $settle_ms -- \
        "$work/template/plumvane" >/dev/null
    rm -rf "$work/template/config"
done
[ "$first" = 1 ] && find "$work/template" -mindepth 1 ! -name plumvane -delete
[ -n "$before" ] && run_room "$before" >/dev/null
run_bare >/dev/null
: >"$work/room" && : >"$work/bare" && : >"$work/before"
for ((i = 0; i < runs; i++)); do
    if [ -n "$before" ]; then
        run_room "$before" >>"$work/before"
        sleep 0.2
    fi
    run_room "$program" >>"$work/room"
    sleep 0.2
    run_bare >>"$work/bare"
    sleep 0.2
done

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column() { cut -d' ' -f"$1" "$2" | median; }
range() { cut -d' ' -f"$1" "$2" | sort -n | sed -n '1p;$p' | paste -sd-; }
bare_ms=$(column 1 "$work/bare")
bare_cpu=$(column 2 "$work/bare")

echo "How it is taken: $runs starts of each program, interleaved, on a private Xvfb; from just"
echo "before exec until the X server has drawn 450 x 800 pixels (DAMAGE), and the processor time"
echo "the process used by then. The ratios are of the medians of this one run."
row='%-12s %10s %14s %10s %10s %14s\n'
# shellcheck disable=SC2059
printf "$row" "" "median ms" "range ms" "cpu ms" "peak MiB" "/ bare (cpu)"
print_row() {
    local ms cpu
    ms=$(column 1 "$2")
    cpu=$(column 2 "$2")
    # shellcheck disable=SC2059
    printf "$row" "$1" "$ms" "$(range 1 "$2")" "$cpu" \
        "$(column 3 "$2" | awk '{ printf "%.1f", $1 / 1024 }')" \
        "$(awk -v r="$ms" -v b="$bare_ms" -v rc="$cpu" -v bc="$bare_cpu" \
            'BEGIN { printf "%.2f (%.2f)", r / b, rc / bc }')"
}
[ -n "$before" ] && print_row "room before" "$work/before"
print_row "room" "$work/room"
print_row "bare window" "$work/bare"

#!/usr/bin/env bash
# Side-by-side: kelvara-cli gif against other GIF makers on the same frames.
# Whole processes, one warm-up run, then the median of RUNS timed runs; peak
# memory is the largest resident size of those runs (GNU time %M).
#
#   bench/gif/compare_gif_tools.sh [WORK_DIR]
#
# Environment: KELVARA_CLI (default build/bin/kelvara-cli), GIFSKI (default:
# gifski on PATH), RUNS (default 5), SLOW_RUNS (runs of ImageMagick's convert,
# which takes minutes per run; default RUNS), SCALING=1 to add the 480 x 270 long-project
# runs (500, 1000 and 2000 frames, kelvara-cli only). A tool that is not
# installed is reported as such and skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${KELVARA_CLI:-$here/../../build/bin/kelvara-cli}
gifski=${GIFSKI:-$(command -v gifski || true)}
runs=${RUNS:-5}
slow_runs=${SLOW_RUNS:-$runs}
work=${1:-$(mktemp -d /tmp/gif-compare-XXXXXX)}
mkdir -p "$work"
cd "$work"

make_frames() { # NAME SOURCE SIZE COUNT
    local name=$1 source=$2 size=$3 count=$4
    [[ -f $name/$(printf %04d "$count").png ]] && return
    mkdir -p "$name"
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$source=size=$size:rate=10,$5" \
        -frames:v "$count" "$name/%04d.png"
}

make_frames noise testsrc2 640x360 100 "noise=alls=12:allf=t+u"
make_frames gradients gradients 640x360 100 "format=rgb24"

# Prints "seconds peak_kb" of one run of the command.
measure() {
    local log
    log=$(mktemp)
    /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>&1 || { echo "failed"; rm -f "$log"; return; }
    tail -1 "$log"
    rm -f "$log"
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Runs one tool RUNS times; prints a table row. TOOL_LABEL OUTPUT COMMAND...
bench() {
    local label=$1 output=$2
    shift 2
    rm -f "$output"
    if [[ $(measure "$@") == failed ]]; then
        printf '| %-44s | %8s | %10s | %12s |\n' "$label" "failed" "" ""
        return
    fi
    local times=() peak=0 line
    for _ in $(seq "${runs}"); do
        rm -f "$output"
        line=$(measure "$@")
        times+=("${line% *}")
        ((${line#* } > peak)) && peak=${line#* }
    done
    local t
    t=$(printf '%s\n' "${times[@]}" | median)
    printf '| %-44s | %8s | %10s | %12s |\n' "$label" "$t" "$((peak / 1024))" "$(stat -c %s "$output")"
}

missing() { printf '| %-44s | %8s | %10s | %12s |\n' "$1" "n/a" "" "not installed"; }

for set in noise gradients; do
    echo
    echo "### $set: 100 frames of 640 x 360, 10 fps ($runs runs, median)"
    echo
    echo "| tool | time (s) | peak (MB) | file (bytes) |"
    echo "|---|---:|---:|---:|"
    bench "kelvara-cli gif --delay 100" "$set-kelvara.gif" \
        "$cli" gif $set/*.png --out "$set-kelvara.gif" --delay 100 --overwrite
    bench "ffmpeg palettegen + paletteuse (floyd)" "$set-ffmpeg.gif" \
        ffmpeg -hide_banner -loglevel error -y -framerate 10 -i "$set/%04d.png" -filter_complex \
        "split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=floyd_steinberg" "$set-ffmpeg.gif"
    if [[ -n $gifski ]]; then
        bench "gifski --fps 10" "$set-gifski.gif" "$gifski" --fps 10 -o "$set-gifski.gif" $set/*.png
    else
        missing "gifski --fps 10"
    fi
    if command -v gm >/dev/null; then
        bench "gm convert -delay 10 -loop 0" "$set-gm.gif" gm convert -delay 10 -loop 0 $set/*.png "$set-gm.gif"
    else
        missing "gm convert -delay 10 -loop 0"
    fi
    if command -v convert >/dev/null; then
        runs=$slow_runs bench "convert -delay 10 -loop 0 ($slow_runs runs)" "$set-im.gif" \
            convert -delay 10 -loop 0 $set/*.png "$set-im.gif"
    else
        missing "convert -delay 10 -loop 0"
    fi
    if command -v gifsicle >/dev/null; then
        bench "gifsicle -O3 (on ffmpeg's output)" "$set-gifsicle.gif" \
            gifsicle -O3 "$set-ffmpeg.gif" -o "$set-gifsicle.gif"
    else
        missing "gifsicle -O3"
    fi
done

if [[ ${SCALING:-0} == 1 ]]; then
    make_frames long testsrc2 480x270 2000 "noise=alls=12:allf=t+u"
    echo
    echo "### long project: 480 x 270, kelvara-cli only ($runs runs, median)"
    echo
    echo "| frames | time (s) | peak (MB) | file (bytes) |"
    echo "|---|---:|---:|---:|"
    for count in 500 1000 2000; do
        frames=$(ls long/*.png | head -n "$count")
        # shellcheck disable=SC2086
        bench "$count" "long-$count.gif" "$cli" gif $frames --out "long-$count.gif" --delay 100 --overwrite
    done
fi

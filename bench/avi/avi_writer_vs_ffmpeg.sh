#!/usr/bin/env bash
# Whole-process timing: AviWriter (direct and temporary-file mode) against
# ffmpeg writing the same BMP frames with the same encoder at -q:v 3.
#
#   bench/avi/avi_writer_vs_ffmpeg.sh [BUILD_DIR] [RUNS] [FRAMES]
#
# Defaults: build, 5 runs, 775 frames of 1280 × 720. Prints the median wall
# time of each command and its ratio to ffmpeg's. AviWriter's quality 9333
# maps to qscale 3 for MJPEG and MPEG-4 (compressor_quality.h); HuffYUV has
# no quality. Needs the space for the frames and, in temporary-file mode, an
# uncompressed temporary AVI (about 2.1 GB each at the defaults).
set -euo pipefail

build=${1:-build}
runs=${2:-5}
frames=${3:-775}
bench=$(realpath "$build/bench/avi_writer_bench")
work=$(mktemp -d "${TMPDIR:-/tmp}/avi-writer-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "generating $frames frames of 1280x720 in $work/frames" >&2
mkdir "$work/frames"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=1280x720:rate=25" -frames:v "$frames" \
    -pix_fmt bgr24 "$work/frames/%04d.bmp"

# Median wall time in seconds of running "$@" $runs times.
median() {
    local times=()
    for ((i = 0; i < runs; i++)); do
        rm -f "$work"/out*.avi
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc)")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR]=$1} END {print t[int((NR+1)/2)]}'
}

printf '%-8s %-7s %10s %10s %8s\n' encoder mode median_s ffmpeg_s ratio
for pair in "mjpeg MJPG" "mpeg4 FMP4" "huffyuv HFYU"; do
    set -- $pair
    encoder=$1 code=$2
    reference=$(median ffmpeg -hide_banner -loglevel error -y -framerate 25 -i "$work/frames/%04d.bmp" \
        -c:v "$encoder" -q:v 3 "$work/out.avi")
    for mode in direct temp; do
        ours=$(median "$bench" --write "$work/out_$mode.avi" --code "$code" --mode "$mode" --quality 9333 \
            "$work"/frames/*.bmp)
        printf '%-8s %-7s %10.2f %10.2f %8.2f\n' "$encoder" "$mode" "$ours" "$reference" \
            "$(echo "$ours / $reference" | bc -l)"
    done
done

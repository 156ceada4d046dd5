#!/usr/bin/env bash
# Whole-process timing: AviWriter (direct and temporary-file mode) against
# ffmpeg writing the same BMP frames with the same encoder at -q:v 3.
#
#   bench/avi/avi_writer_vs_ffmpeg.sh [BUILD_DIR] [RUNS] [FRAMES]
#
# Defaults: build, 5 runs, 775 frames of 1280 × 720. Prints, per command, the
# median wall time and the median CPU time (user + system, all threads) and
# their ratios to ffmpeg's; on a busy machine the CPU time is the steadier. AviWriter's quality 9333
# maps to qscale 3 for MJPEG and MPEG-4 (compressor_quality.h); HuffYUV has
# no quality. Needs the space for the frames and, in temporary-file mode, an
# uncompressed temporary AVI (about 2.1 GB each at the defaults).
#
# Temporary-file mode is also set against ffmpeg doing the same two passes
# (rows "ffmpeg2": a raw BGR24 AVI, then that file compressed), since both
# write and read back the uncompressed frames.
#
# WARM_MB=N writes and deletes an N MB file before every timed command. On a
# virtual machine that hands freed memory back to its host, memory touched
# for the first time costs about a second per GB; writing a file of several
# GB then measures the host more than the program. Warming gives every
# command, ffmpeg's too, memory the host has already backed.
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

warm() {
    if [[ -n ${WARM_MB:-} ]]; then
        dd if=/dev/zero of="$work/warm" bs=1M count="$WARM_MB" status=none
        rm -f "$work/warm"
    fi
}

# The same two passes as temporary-file mode, with ffmpeg.
ffmpeg_two_passes() {
    local encoder=$1
    ffmpeg -hide_banner -loglevel error -y -framerate 25 -i "$work/frames/%04d.bmp" -c:v rawvideo \
        -pix_fmt bgr24 "$work/out_raw.avi" &&
        ffmpeg -hide_banner -loglevel error -y -i "$work/out_raw.avi" -c:v "$encoder" -q:v 3 "$work/out.avi" &&
        rm -f "$work/out_raw.avi"
}
export -f ffmpeg_two_passes
export work

# "wall cpu": medians in seconds of running "$@" $runs times.
median() {
    local walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
        rm -f "$work"/out*.avi
        warm
        /usr/bin/time -o "$work/time" -f "%e %U %S" "$@" > /dev/null 2>&1
        read -r wall user system < "$work/time"
        walls+=("$wall")
        cpus+=("$(echo "$user + $system" | bc)")
    done
    local middle=$(((runs + 1) / 2))
    echo "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "${middle}p")" \
         "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${middle}p")"
}

# Both sides read the BMP files, ffmpeg with its decoder, the writer's runs
# with the program's reader; show that share on its own.
read -r read_wall read_cpu < <(median "$bench" --read "$work"/frames/*.bmp)
echo "reading the BMP files alone: wall $read_wall s, cpu $read_cpu s"
printf '%-8s %-7s %8s %8s %7s %8s %8s %7s\n' encoder mode wall_s ffmpeg ratio cpu_s ffmpeg ratio
for pair in "mjpeg MJPG" "mpeg4 FMP4" "huffyuv HFYU"; do
    set -- $pair
    encoder=$1 code=$2
    read -r ref_wall ref_cpu < <(median ffmpeg -hide_banner -loglevel error -y -framerate 25 \
        -i "$work/frames/%04d.bmp" -c:v "$encoder" -q:v 3 "$work/out.avi")
    for mode in direct temp; do
        read -r wall cpu < <(median "$bench" --write "$work/out_$mode.avi" --code "$code" --mode "$mode" \
            --quality 9333 "$work"/frames/*.bmp)
        printf '%-8s %-7s %8.2f %8.2f %7.2f %8.2f %8.2f %7.2f\n' "$encoder" "$mode" "$wall" "$ref_wall" \
            "$(echo "$wall / $ref_wall" | bc -l)" "$cpu" "$ref_cpu" "$(echo "$cpu / $ref_cpu" | bc -l)"
    done
    read -r wall cpu < <(median bash -c "ffmpeg_two_passes $encoder")
    printf '%-8s %-7s %8.2f %8.2f %7.2f %8.2f %8.2f %7.2f\n' "$encoder" ffmpeg2 "$wall" "$ref_wall" \
        "$(echo "$wall / $ref_wall" | bc -l)" "$cpu" "$ref_cpu" "$(echo "$cpu / $ref_cpu" | bc -l)"
done

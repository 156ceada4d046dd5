#!/bin/bash
# Side by side: ImageMagick's Lanczos resize of a 2560x1600 bitmap, with the
# time of reading the file subtracted (the result goes to null:, so nothing
# is written), to compare with
# BM_Resample/5/... of image_bench (in-memory, one thread).
#
# Usage: bench/platform/image/imagemagick_resize.sh [runs]   (default 5; prints medians in ms)
set -euo pipefail
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i testsrc2=size=2560x1600 -frames:v 1 -pix_fmt bgr24 "$work/in.bmp"

median_ms() { # command... ; prints the median wall time of $runs runs in ms
    local times=()
    "$@" >/dev/null 2>&1 # warm-up
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

for threads in 1 default; do
    limit=()
    [ "$threads" = 1 ] && limit=(-limit thread 1)
    read=$(median_ms convert "${limit[@]}" "$work/in.bmp" null:)
    for target in 2048x1280 320x200; do
        resize=$(median_ms convert "${limit[@]}" "$work/in.bmp" -filter Lanczos -resize "$target!" null:)
        echo "ImageMagick threads=$threads Lanczos 2560x1600 -> $target: total ${resize} ms, read ${read} ms, resize $(( resize - read )) ms"
    done
done

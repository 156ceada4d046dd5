#!/usr/bin/env bash
# Whole-process timing of splitting one large AVI (MPEG-4 + 16-bit stereo
# PCM) into a video-only AVI and a WAV file:
#   kelvara-cli split-avi SRC --video v.avi --audio a.wav
#   ffmpeg -i SRC -map 0:v -c copy v.avi -map 0:a -c copy a.wav
#   cp SRC copy.avi                                   (the I/O floor)
#
#   bench/avi/split_avi_vs_ffmpeg.sh [BUILD_DIR] [RUNS] [SIZE_MB]
#
# Defaults: build, 5 runs, 2048 MB. The source is generated once and kept in
# $BENCH_DIR (default ${TMPDIR:-/tmp}/kelvara-split-bench); outputs go beside
# it and are removed after each run. Every command runs once untimed first so
# the page cache is warm. Prints the median wall time, the median maximum
# resident set size (/usr/bin/time -v) and the ratios to ffmpeg and to cp.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
size_mb=${3:-2048}
cli=$(realpath "$build/bin/kelvara-cli")
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/kelvara-split-bench}
mkdir -p "$dir"
source="$dir/source_${size_mb}mb.avi"

if [[ ! -f $source ]]; then
    echo "generating a ${size_mb} MB AVI in $source" >&2
    segment="$dir/segment.avi"
    # One minute of 1280x720 MPEG-4 at about 8 Mbit/s with PCM sound, then
    # looped by stream copy until the file has the size asked for.
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1280x720:rate=25" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100" -ac 2 -t 60 \
        -c:v mpeg4 -b:v 8M -g 250 -c:a pcm_s16le "$segment"
    segment_bytes=$(stat -c %s "$segment")
    loops=$(((size_mb * 1024 * 1024 + segment_bytes - 1) / segment_bytes))
    ffmpeg -hide_banner -loglevel error -y -stream_loop $((loops - 1)) -i "$segment" -c copy "$source"
    rm -f "$segment"
fi
echo "source: $source ($(($(stat -c %s "$source") / 1024 / 1024)) MB)" >&2

cleanup() { rm -f "$dir"/out_v.avi "$dir"/out_a.wav "$dir"/out_copy.avi "$dir"/.out_*; }
trap cleanup EXIT

run_kelvara() { "$cli" split-avi "$source" --video "$dir/out_v.avi" --audio "$dir/out_a.wav" --overwrite 2>/dev/null; }
run_ffmpeg() {
    ffmpeg -hide_banner -loglevel error -y -i "$source" -map 0:v -c copy "$dir/out_v.avi" \
        -map 0:a -c copy "$dir/out_a.wav"
}
run_cp() { cp "$source" "$dir/out_copy.avi"; }
export -f run_kelvara run_ffmpeg run_cp
export cli source dir

# Prints "wall_seconds max_rss_kb" medians of $runs timed runs of function $1.
measure() {
    local name=$1 walls=() rss=()
    cleanup
    bash -c "$name" # warm the page cache, untimed
    for ((i = 0; i < runs; i++)); do
        cleanup
        local report
        report=$( { /usr/bin/time -v bash -c "$name" >/dev/null; } 2>&1 )
        walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' <<<"$report")")
        rss+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' <<<"$report")")
    done
    local wall max
    wall=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
    max=$(printf '%s\n' "${rss[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
    echo "$wall $max"
}

read -r k_wall k_rss < <(measure run_kelvara)
read -r f_wall f_rss < <(measure run_ffmpeg)
read -r c_wall c_rss < <(measure run_cp)

printf '%-22s %10s %12s %10s %8s\n' command "wall (s)" "max RSS (MB)" "÷ ffmpeg" "÷ cp"
row() {
    printf '%-22s %10.2f %12.1f %10.2f %8.2f\n' "$1" "$2" "$(bc -l <<<"$3 / 1024")" \
        "$(bc -l <<<"$2 / $f_wall")" "$(bc -l <<<"$2 / $c_wall")"
}
row "kelvara-cli split-avi" "$k_wall" "$k_rss"
row "ffmpeg -c copy" "$f_wall" "$f_rss"
row "cp" "$c_wall" "$c_rss"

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
# the page cache is warm, and each timed run starts after a sync. Every
# command is timed up to its outputs being on the disk: kelvara-cli flushes
# its own before publishing them, ffmpeg and cp are followed by `sync FILE...`
# (fsync of just those files) inside the timed part. Prints the median wall
# time, CPU time and maximum resident set size (/usr/bin/time -v) and the
# ratios to ffmpeg and to cp, with the load average before and after (a busy
# machine stretches every row). Afterwards, untimed, checks kelvara-cli's
# outputs: the video packets' checksums against the source's, the WAV data
# against the source's audio packets.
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
    sync "$dir/out_v.avi" "$dir/out_a.wav"
}
run_cp() {
    cp "$source" "$dir/out_copy.avi"
    sync "$dir/out_copy.avi"
}
export -f run_kelvara run_ffmpeg run_cp
export cli source dir

# One timed run of function $1: appends "wall_seconds max_rss_kb cpu_seconds"
# (user + system) to $dir/$1.times.
# The outputs of the last run go first and dirty pages are written out
# (untimed), so every run starts from the same state: a page cache holding
# the source and nothing waiting to be written.
time_once() {
    local name=$1 report
    cleanup
    sync
    report=$( { /usr/bin/time -v bash -c "$name" >/dev/null; } 2>&1 )
    echo "$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' <<<"$report") $(awk -F': ' '/Maximum resident set size/ { print $2 }' <<<"$report") $(awk -F': ' '/(User|System) time/ { s += $2 } END { print s }' <<<"$report")" >>"$dir/$name.times"
}

# The median of column $2 of $dir/$1.times.
median() { awk -v c="$2" '{ print $c }' "$dir/$1.times" | sort -g | sed -n "$(((runs + 1) / 2))p"; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
commands=(run_kelvara run_ffmpeg run_cp)
for name in "${commands[@]}"; do
    rm -f "$dir/$name.times"
    bash -c "$name" >/dev/null # warm the page cache, untimed
done
# Rounds take the commands in turn, so a busy moment of the machine is shared.
for ((i = 0; i < runs; i++)); do
    for name in "${commands[@]}"; do time_once "$name"; done
done
k_wall=$(median run_kelvara 1) k_rss=$(median run_kelvara 2) k_cpu=$(median run_kelvara 3)
f_wall=$(median run_ffmpeg 1) f_rss=$(median run_ffmpeg 2) f_cpu=$(median run_ffmpeg 3)
c_wall=$(median run_cp 1) c_rss=$(median run_cp 2) c_cpu=$(median run_cp 3)
rm -f "$dir"/run_*.times

printf '%-22s %9s %10s %9s %8s %8s\n' command "wall (s)" "÷ ffmpeg" "÷ cp" "cpu (s)" "RSS (MB)"
row() {
    printf '%-22s %9.2f %10.2f %9.2f %8.2f %8.1f\n' "$1" "$2" "$(bc -l <<<"$2 / $f_wall")" \
        "$(bc -l <<<"$2 / $c_wall")" "$3" "$(bc -l <<<"$4 / 1024")"
}
row "kelvara-cli split-avi" "$k_wall" "$k_cpu" "$k_rss"
row "ffmpeg -c copy + sync" "$f_wall" "$f_cpu" "$f_rss"
row "cp + sync" "$c_wall" "$c_cpu" "$c_rss"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Untimed: are kelvara-cli's outputs right? The video packets must be the
# source's (same checksums, same key-frame flags), the WAV data the source's
# audio packets end to end.
cleanup
run_kelvara
packets() { ffprobe -v error -select_streams "$2" -show_packets -show_data_hash md5 \
    -show_entries packet=size,flags,data_hash -of csv=p=0 "$1" | md5sum; }
status=0
if [[ $(packets "$source" v:0) == $(packets "$dir/out_v.avi" v:0) ]]; then
    echo "video packets: identical to the source's"
else
    echo "video packets: DIFFERENT from the source's"; status=1
fi
# The WAV header is 28 bytes plus the format block, whose size is at byte 16.
wav_header=$((28 + $(od -An -tu4 -j16 -N4 "$dir/out_a.wav")))
if [[ $(ffmpeg -v error -i "$source" -map 0:a -c copy -f data - | md5sum) == \
      $(tail -c +$((wav_header + 1)) "$dir/out_a.wav" | md5sum) ]]; then
    echo "WAV data: identical to the source's audio packets"
else
    echo "WAV data: DIFFERENT from the source's audio packets"; status=1
fi
exit $status

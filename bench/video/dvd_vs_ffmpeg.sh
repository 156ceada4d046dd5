#!/usr/bin/env bash
# DVD speed, run by hand:
#  1. open to first menu picture (dvd_first_picture_bench; goal: within 300 ms);
#  2. kelvara-cli grab of every 2 s of a 60 s title against the ffmpeg tool
#     reading the title's VOB files concatenated with the same select filter and
#     the same display size (goal: at most 0.9 x ffmpeg's time); both must write
#     the same number of pictures, and both are timed until their pictures are
#     on the disk.
#
#   bench/video/dvd_vs_ffmpeg.sh [WORKDIR]
#
# Environment: KELVARA_CLI (default build/bin/kelvara-cli), KELVARA_BENCH_DIR
# (default build/bench), RUNS (default 5).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../timing.sh"

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CLI=$(realpath "${KELVARA_CLI:-$ROOT/build/bin/kelvara-cli}")
BENCH=$(realpath "${KELVARA_BENCH_DIR:-$ROOT/build/bench}")
RUNS=${RUNS:-5}
WORK=${1:-/tmp/kelvara-dvd-bench}
mkdir -p "$WORK"
cd "$WORK"

if [[ ! -f disc/VIDEO_TS/VIDEO_TS.IFO ]]; then
    echo "authoring a disc with two 60 s titles..." >&2
    "$ROOT/tests/fixtures/make_dvd.sh" "$WORK/disc" 60
fi


echo "open to first menu picture:"
KELVARA_DVD="$WORK/disc" "$BENCH/dvd_first_picture_bench" --benchmark_repetitions="$RUNS" \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median|mean"

ours() {
    rm -rf k_out
    "$CLI" grab disc/VIDEO_TS/VIDEO_TS.IFO --title 1 --out-dir k_out --in 0 --out 58 --every 2
}
# Title 1 is the first 1500 frames of the title set's VOBs.
theirs() {
    rm -rf ff_out && mkdir ff_out
    local vobs
    vobs=$(ls disc/VIDEO_TS/VTS_01_*.VOB | sort | paste -sd '|')
    ffmpeg -v error -y -i "concat:$vobs" \
        -vf "trim=end_frame=1500,select='not(mod(n\,50))',scale=768:576" -fps_mode vfr ff_out/%03d.bmp
    # kelvara-cli flushes each picture (and its folder) before it counts as
    # written; ffmpeg's pictures reach the disk inside the timing too.
    sync ff_out/*.bmp ff_out
}

echo "grab every 2 s of a 60 s title:"
t_ff=$(median_time theirs)
t_us=$(median_time ours)
echo "  wall: ffmpeg concat+select ${t_ff}s  kelvara ${t_us}s  ratio $(ratio "$t_us" "$t_ff")"
c_ff=$(median_cpu theirs)
c_us=$(median_cpu ours)
echo "  cpu:  ffmpeg concat+select ${c_ff}s  kelvara ${c_us}s  ratio $(ratio "$c_us" "$c_ff")"
n_us=$(ls k_out | wc -l)
n_ff=$(ls ff_out | wc -l)
echo "  pictures: kelvara $n_us, ffmpeg $n_ff"

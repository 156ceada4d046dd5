#!/usr/bin/env bash
# Times kelvara-cli grab against the ffmpeg tool on the same frames, and checks
# that both produced the same pictures (framemd5 of the decoded outputs), so a
# time only counts for the right frames.
#
#   bench/video/grab_vs_ffmpeg.sh [WORKDIR]
#
# Environment: KELVARA_CLI (default build/bin/kelvara-cli), RUNS (default 5),
# LONG_MINUTES (length of the long clip, default 20).
# Cases:
#   exact   one frame 9.9 s after a key frame (49.9 s of src.mp4)
#   dense   every 2 s of src.mp4
#   sparse  every 60 s of the long clip
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../timing.sh"

CLI=$(realpath "${KELVARA_CLI:-build/bin/kelvara-cli}")
RUNS=${RUNS:-5}
LONG_MINUTES=${LONG_MINUTES:-20}
WORK=${1:-/tmp/kelvara-grab-bench}
mkdir -p "$WORK"
cd "$WORK"

make_clip() { # name seconds
    [[ -s $1 ]] && return
    echo "making $1 ($2 s)..." >&2
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30,noise=alls=12:allf=t+u" -t "$2" \
        -c:v libx264 -preset veryfast -g 300 -keyint_min 300 -sc_threshold 0 -bf 3 -pix_fmt yuv420p "$1"
}
make_clip src.mp4 60
make_clip "long${LONG_MINUTES}.mp4" $((LONG_MINUTES * 60))
LONG="long${LONG_MINUTES}.mp4"


# md5 of every picture in a folder (name order), decoded to rgb24.
folder_md5() {
    for f in $(ls "$1" | sort); do
        ffmpeg -v error -i "$1/$f" -pix_fmt rgb24 -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'
    done
}

check_same() { # label folderA folderB
    if [[ "$(folder_md5 "$2")" == "$(folder_md5 "$3")" ]]; then
        echo "  $1: outputs identical ($(ls "$2" | wc -l) frames)"
    else
        echo "  $1: OUTPUTS DIFFER" >&2
        return 1
    fi
}


ours() { # video dir args...
    local video=$1 dir=$2
    shift 2
    rm -rf "$dir"
    "$CLI" grab "$video" --out-dir "$dir" "$@"
}

ffmpeg_seek_one() { rm -rf ff_exact && mkdir ff_exact && ffmpeg -v error -y -ss 49.9 -i src.mp4 -frames:v 1 ff_exact/o.bmp; }
ffmpeg_dense() { rm -rf ff_dense && mkdir ff_dense && ffmpeg -v error -y -i src.mp4 -vf "select=not(mod(n\,60))" -vsync vfr ff_dense/%03d.bmp; }
ffmpeg_sparse_loop() {
    rm -rf ff_sparse && mkdir ff_sparse
    for ((t = 0; t < LONG_MINUTES * 60; t += 60)); do
        ffmpeg -v error -y -ss "$t" -i "$LONG" -frames:v 1 "ff_sparse/$(printf %05d "$t").bmp"
    done
}
sparse_out=$((LONG_MINUTES * 60 - 60))

echo "exact frame at 49.9 s (median of $RUNS):"
t_ff=$(median_time ffmpeg_seek_one)
t_us=$(median_time ours src.mp4 k_exact --in 49.9 --out 49.95 --every 1)
# The reference: the same frame picked by number from one decoding pass.
rm -rf ref_exact && mkdir ref_exact
ffmpeg -v error -i src.mp4 -vf "select=eq(n\,1497)" -vsync vfr -frames:v 1 ref_exact/o.bmp
check_same "kelvara vs reference" k_exact ref_exact
check_same "ffmpeg -ss vs reference" ff_exact ref_exact || true
echo "  ffmpeg -ss: ${t_ff}s  kelvara: ${t_us}s  ratio $(ratio "$t_us" "$t_ff")"

echo "dense range, every 2 s of 60 s (median of $RUNS):"
t_ff=$(median_time ffmpeg_dense)
t_us=$(median_time ours src.mp4 k_dense --in 0 --out 58 --every 2)
check_same "kelvara vs ffmpeg select" k_dense ff_dense
echo "  ffmpeg select: ${t_ff}s  kelvara: ${t_us}s  ratio $(ratio "$t_us" "$t_ff")"

echo "sparse range, every 60 s of ${LONG_MINUTES} min (median of $RUNS):"
t_ff=$(median_time ffmpeg_sparse_loop)
t_us=$(median_time ours "$LONG" k_sparse --in 0 --out "$sparse_out" --every 60)
check_same "kelvara vs ffmpeg -ss loop" k_sparse ff_sparse
echo "  ffmpeg -ss loop: ${t_ff}s  kelvara: ${t_us}s  ratio $(ratio "$t_us" "$t_ff")"

#!/usr/bin/env bash
# Side-by-side: the AVI Creator's slide show through kelvara-cli avi against
# ffmpeg's xfade filter making the same show, ffmpeg encoding the same number
# of frames from one still (the floor: the encoder's own cost) and, when it is
# installed, MLT's melt with luma transitions.
#
#   bench/avi/slide_show_vs_ffmpeg.sh [WORK_DIR]
#
# The show: SLIDES 1280 x 720 stills (generated), 4 s each with a 1 s
# transition into each, 25 fps, MJPEG at the AVI Creator's "High" quality
# (qscale 7; the other tools get -q:v 7 / qscale=7). kelvara-cli draws a
# random kind 1..159 per slide; xfade and melt cycle through their own
# transitions. Each slide with a transition lasts Trunc(25 x 4) + 1 frames in
# the AVI Creator, so its show is 1010 frames where xfade's is 1025 (a 1 s
# background lead-in, then 4 s a slide); the table shows each tool's frames.
#
# Whole processes, one warm-up run, then the median of RUNS timed runs (wall
# and CPU time, user + system); peak memory is the largest resident size of
# those runs (GNU time %M).
#
# Environment: KELVARA_CLI (default build/bin/kelvara-cli), RUNS (default 5),
# SLIDES (default 10), MELT (default: melt on PATH).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${KELVARA_CLI:-$here/../../build/bin/kelvara-cli}
melt=${MELT:-$(command -v melt || true)}
runs=${RUNS:-5}
slides=${SLIDES:-10}
work=${1:-$(mktemp -d "${TMPDIR:-/tmp}/slide-show-bench-XXXXXX")}
mkdir -p "$work"
cd "$work"

echo "generating $slides slides of 1280x720 in $work" >&2
sources=(testsrc2 mandelbrot smptehdbars life rgbtestsrc cellauto yuvtestsrc testsrc smptebars pal75bars)
stills=()
for ((i = 0; i < slides; i++)); do
    name=$(printf 'slide%04d.png' "$i")
    if [[ ! -f $name ]]; then
        ffmpeg -hide_banner -loglevel error -y -f lavfi -i "${sources[i % ${#sources[@]}]}=size=1280x720:rate=25" \
            -vf "hue=h=$((i * 37))" -frames:v 1 "$name"
    fi
    stills+=("$name")
done

# The commands, as argument lists (GNU time runs programs, not shell functions).
kelvara=("$cli" avi "${stills[@]}" --out kelvara.avi --size 1280x720 --fps 25 --codec MJPG --quality High
         --effect random --duration 4 --transition 1 --overwrite)

xfade_kinds=(fade wipeleft wiperight wipeup wipedown slideleft slideright circleopen circleclose dissolve)
xfade=(ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=black:size=1280x720:rate=25:duration=1")
graph="[0:v]format=yuvj420p,setsar=1[b];"
last="[b]"
for ((i = 0; i < slides; i++)); do
    xfade+=(-loop 1 -framerate 25 -t 5 -i "${stills[i]}")
    graph+="[$((i + 1)):v]format=yuvj420p,setsar=1[s$i];"
    graph+="${last}[s$i]xfade=transition=${xfade_kinds[i % ${#xfade_kinds[@]}]}:duration=1:offset=$((4 * i))[x$i];"
    last="[x$i]"
done
xfade+=(-filter_complex "${graph%;}" -map "$last" -c:v mjpeg -q:v 7 -an xfade.avi)

melt_show=("$melt" -silent "${stills[0]}" out=99)
for ((i = 1; i < slides; i++)); do
    melt_show+=("${stills[i]}" out=124 -mix 25 -mixer luma)
done
melt_show+=(-consumer avformat:melt.avi vcodec=mjpeg qscale=7 width=1280 height=720 frame_rate_num=25
            frame_rate_den=1 an=1 real_time=0)

frames_of() {
    ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}

# "wall cpu peak_mb": medians of RUNS runs after one warm-up, and the largest peak.
measure() {
    "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    local walls=() cpus=() peak=0
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -o time.txt -f "%e %U %S %M" "$@" > /dev/null 2>&1
        read -r wall user system rss < time.txt
        walls+=("$wall")
        cpus+=("$(echo "$user + $system" | bc)")
        ((rss > peak)) && peak=$rss
    done
    local middle=$(((runs + 1) / 2))
    echo "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "${middle}p")" \
         "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${middle}p")" "$((peak / 1024))"
}

row() { # NAME FILE WALL CPU PEAK
    printf '%-22s %7s %8s %8s %8s %10s %9s\n' "$1" "$(frames_of "$2")" "$3" "$4" "$5" \
        "$(echo "scale=3; $3 / $floor_wall" | bc)" "$(echo "scale=3; $4 / $floor_cpu" | bc)"
}

read -r k_wall k_cpu k_peak < <(measure "${kelvara[@]}")
# The floor: as many frames as kelvara-cli wrote, encoded from one still.
floor=(ffmpeg -hide_banner -loglevel error -y -loop 1 -framerate 25 -i "${stills[0]}"
       -frames:v "$(frames_of kelvara.avi)" -c:v mjpeg -q:v 7 -an floor.avi)
read -r floor_wall floor_cpu floor_peak < <(measure "${floor[@]}")
read -r x_wall x_cpu x_peak < <(measure "${xfade[@]}")

echo "slide show: $slides slides of 1280x720, 4 s each, 1 s transitions, 25 fps, MJPEG qscale 7; median of $runs runs"
printf '%-22s %7s %8s %8s %8s %10s %9s\n' tool frames wall_s cpu_s peak_MB wall/floor cpu/floor
row "kelvara-cli avi" kelvara.avi "$k_wall" "$k_cpu" "$k_peak"
row "ffmpeg xfade" xfade.avi "$x_wall" "$x_cpu" "$x_peak"
if [[ -n $melt ]]; then
    read -r m_wall m_cpu m_peak < <(measure "${melt_show[@]}")
    row "melt (luma)" melt.avi "$m_wall" "$m_cpu" "$m_peak"
    echo "kelvara-cli / melt: wall $(echo "scale=3; $k_wall / $m_wall" | bc), cpu $(echo "scale=3; $k_cpu / $m_cpu" | bc)"
else
    echo "melt (luma)            not installed, skipped"
fi
row "ffmpeg encode (floor)" floor.avi "$floor_wall" "$floor_cpu" "$floor_peak"

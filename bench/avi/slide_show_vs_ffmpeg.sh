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
# (qscale 7; the other tools get -q:v 7 / qscale=7) and full chroma (4:4:4,
# what MJPEG makes of 24-bit frames; the others are told yuvj444p so that
# every tool compresses the same amount of picture). kelvara-cli draws a
# random kind 1..159 per slide; xfade cycles through ten of its transitions
# and melt through five luma wipes (four generated luma maps and a plain
# dissolve). Each slide with a transition lasts Trunc(25 x 4) + 1 frames in
# the AVI Creator, so its show is 1010 frames; xfade's is 1025 (a 1 s
# background lead-in, then 4 s a slide) and melt's 1015 (a 1 s black clip
# mixed into the first slide, then clips of 124 frames overlapping by 25);
# the table shows each tool's frames.
#
# melt runs with -profile atsc_720p_25 (progressive, square pixels: its
# default profile is interlaced PAL, which MJPEG refuses) and loads the
# stills with its gdk-pixbuf producer (its Qt one needs a display).
#
# Threads: kelvara-cli composes the frames on its main thread, converts them
# in slices on every core and compresses on a thread of its own with the
# encoder's threads; melt with real_time=0 (MELT_REAL_TIME) renders on its
# consumer's thread, its luma mixes and scalers in slices on every core, and
# its encoder uses its own threads; ffmpeg uses its default threads.
#
# kelvara-cli compresses a picture that stays on screen for many frames once
# and stores copies of its packet for the others (MJPEG compresses each
# frame alone, so the file is the same), which is why it can come in under
# the floor: the floor compresses every frame.
#
# Whole processes, one warm-up run, then the median of RUNS timed runs (wall
# and CPU time, user + system); peak memory is the largest resident size of
# those runs (GNU time %M). The load average is printed before and after: the
# machine may be shared, and CPU time is the steadier figure then.
#
# Environment: KELVARA_CLI (default build/bin/kelvara-cli), RUNS (default 5),
# SLIDES (default 10), MELT (default: melt on PATH), MELT_REAL_TIME (default 0).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${KELVARA_CLI:-$here/../../build/bin/kelvara-cli}
melt=${MELT:-$(command -v melt || true)}
melt_real_time=${MELT_REAL_TIME:-0}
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
graph="[0:v]format=yuvj444p,setsar=1[b];"
last="[b]"
for ((i = 0; i < slides; i++)); do
    xfade+=(-loop 1 -framerate 25 -t 5 -i "${stills[i]}")
    graph+="[$((i + 1)):v]format=yuvj444p,setsar=1[s$i];"
    graph+="${last}[s$i]xfade=transition=${xfade_kinds[i % ${#xfade_kinds[@]}]}:duration=1:offset=$((4 * i))[x$i];"
    last="[x$i]"
done
xfade+=(-filter_complex "${graph%;}" -map "$last" -c:v mjpeg -q:v 7 -an xfade.avi)

# melt's luma maps: grey ramps whose darkest pixels change first. An empty
# resource is melt's plain dissolve.
luma_maps=(luma_left.pgm luma_down.pgm luma_circle.pgm luma_diagonal.pgm "")
luma_ramps=("X/W" "Y/H" "hypot(X-W/2,Y-H/2)/hypot(W/2,H/2)" "(X/W+Y/H)/2")
for ((i = 0; i < ${#luma_ramps[@]}; i++)); do
    [[ -f ${luma_maps[i]} ]] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=black:size=1280x720,format=gray" \
        -vf "geq=lum='255*${luma_ramps[i]}'" -frames:v 1 -c:v pgm "${luma_maps[i]}"
done
melt_show=("$melt" -silent -profile atsc_720p_25 colour:black out=24)
for ((i = 0; i < slides; i++)); do
    melt_show+=("pixbuf:${stills[i]}" out=123 -mix 25 -mixer luma)
    map=${luma_maps[i % ${#luma_maps[@]}]}
    if [[ -n $map ]]; then
        melt_show+=("resource=$map")
    fi
done
melt_show+=(-consumer avformat:melt.avi vcodec=mjpeg qscale=7 pix_fmt=yuvj444p an=1 real_time="$melt_real_time")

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

ratio() { echo "scale=3; $1 / $2" | bc; }

row() { # NAME FILE WALL CPU PEAK
    printf '%-22s %7s %8s %8s %8s %10s %9s\n' "$1" "$(frames_of "$2")" "$3" "$4" "$5" \
        "$(ratio "$3" "$floor_wall")" "$(ratio "$4" "$floor_cpu")"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
read -r k_wall k_cpu k_peak < <(measure "${kelvara[@]}")
# The floor: as many frames as kelvara-cli wrote, encoded from one still.
floor=(ffmpeg -hide_banner -loglevel error -y -loop 1 -framerate 25 -i "${stills[0]}"
       -frames:v "$(frames_of kelvara.avi)" -c:v mjpeg -q:v 7 -an floor.avi)
read -r floor_wall floor_cpu floor_peak < <(measure "${floor[@]}")
read -r x_wall x_cpu x_peak < <(measure "${xfade[@]}")
if [[ -n $melt ]]; then
    read -r m_wall m_cpu m_peak < <(measure "${melt_show[@]}")
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "slide show: $slides slides of 1280x720, 4 s each, 1 s transitions, 25 fps, MJPEG qscale 7 4:4:4; median of $runs runs"
echo "load average: $load_before before, $load_after after, on $(nproc) cores"
printf '%-22s %7s %8s %8s %8s %10s %9s\n' tool frames wall_s cpu_s peak_MB wall/floor cpu/floor
row "kelvara-cli avi" kelvara.avi "$k_wall" "$k_cpu" "$k_peak"
row "ffmpeg xfade" xfade.avi "$x_wall" "$x_cpu" "$x_peak"
if [[ -n $melt ]]; then
    row "melt (luma)" melt.avi "$m_wall" "$m_cpu" "$m_peak"
else
    echo "melt (luma)            not installed, skipped"
fi
row "ffmpeg encode (floor)" floor.avi "$floor_wall" "$floor_cpu" "$floor_peak"
if [[ -n $melt ]]; then
    echo "kelvara-cli / melt:  wall $(ratio "$k_wall" "$m_wall"), cpu $(ratio "$k_cpu" "$m_cpu")"
fi
echo "kelvara-cli / xfade: wall $(ratio "$k_wall" "$x_wall"), cpu $(ratio "$k_cpu" "$x_cpu")"

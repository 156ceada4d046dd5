# Timing helpers for the side-by-side bench scripts (sourced; RUNS is how many
# timed runs to take the median of).

# Median wall time in seconds of RUNS runs of "$@" after one warm-up run.
median_time() {
    "$@" >/dev/null 2>&1
    local times=()
    for ((i = 0; i < RUNS; i++)); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# Median processor time (user + system) of RUNS runs: steadier than wall
# time on a machine others are using.
median_cpu() {
    local times=()
    for ((i = 0; i < RUNS; i++)); do
        times+=("$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}')")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ratio() { echo "scale=2; $1 / $2" | bc -l; }

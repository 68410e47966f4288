#!/usr/bin/env bash
# Wall-clock times of whole korvel processes on the four classic runs of bench/classic_runs.sh,
# for one or more builds measured in alternation (so that the load of a shared machine falls on
# all of them alike):
#
#   bench/time_runs.sh [-n REPEATS] KORVEL [KORVEL ...]
#
# Prints, per run and build, the median and the range of the wall-clock times, and the median
# processor time (user + system), in milliseconds. The runs take place under TMPDIR (/tmp by
# default; TMPDIR=/dev/shm keeps the result files in memory).
set -euo pipefail

repeats=21
if [[ "${1:-}" == "-n" ]]; then
  repeats=$2
  shift 2
fi
if [[ $# -lt 1 ]]; then
  echo "usage: $0 [-n REPEATS] KORVEL [KORVEL ...]" >&2
  exit 2
fi
builds=()
for build in "$@"; do builds+=("$(realpath "$build")"); done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

source "$(dirname "$(realpath "$0")")/classic_runs.sh"
write_classic_runs "$folder"

# One timed process, run in the working folder: "wall user+system" in seconds.
run_once() {
  local build=$1 run=$2
  cp "$folder/$run.dat" ruziri.dat
  local TIMEFORMAT='%3R %3U %3S'
  # A run that ends on a non-zero status (an integrator failure) is timed up to there.
  { time "$build" < "$folder/$run.in" > /dev/null 2>&1 || true; } 2> "$folder/time"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$folder/time"
}

mkdir "$folder/work"
cd "$folder/work"
for run in "${classic_runs[@]}"; do
  for b in "${!builds[@]}"; do : > "$folder/times.$b"; done
  for ((i = 0; i < repeats; ++i)); do
    for b in "${!builds[@]}"; do run_once "${builds[$b]}" "$run" >> "$folder/times.$b"; done
  done
  for b in "${!builds[@]}"; do
    median() { sort -n | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
    wall=$(cut -d' ' -f1 "$folder/times.$b" | median)
    cpu=$(cut -d' ' -f2 "$folder/times.$b" | median)
    range=$(cut -d' ' -f1 "$folder/times.$b" | sort -n | sed -n '1p;$p' | tr '\n' ' ')
    echo "$run $wall $range $cpu ${builds[$b]}" |
      awk '{ printf "%-7s %7.1f ms  (%.1f - %.1f)  cpu %6.1f ms  %s\n", $1, 1000 * $2, 1000 * $3, 1000 * $4, 1000 * $5, $6 }'
  done
done

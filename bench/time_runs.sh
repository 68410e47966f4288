#!/usr/bin/env bash
# Wall-clock times of whole korvel processes on four runs, for one or more builds measured in
# alternation (so that the load of a shared machine falls on all of them alike):
#   kr      the shipped default, Kr26+ on C at 20 MeV/u to 5 mg/cm² (no energy loss)
#   xe      Xe26+ on C at 50 MeV/u to 3 mg/cm², energy loss through (40, 39) and (60, 28)
#   u       U64+ on C at 20 MeV/u to 20 mg/cm², energy loss through (15, 137) and (25, 117)
#   krfine  the shipped run with 1 µg/cm² maximum steps (no energy loss)
# (stopping-power points as E in MeV/u, S in MeV/(mg/cm²)).
#
#   bench/time_runs.sh [-n REPEATS] KORVEL [KORVEL ...]
#
# Prints, per run and build, the median and the range of the wall-clock times, and the median
# processor time (user + system), in milliseconds.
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

# The parameter file of each run (the five data lines, each followed by an empty line).
parameters() {
  local line1=$1 line3=$2 line5=$3 line7=$4
  printf '%s\r\n\r\n' "$line1" "$line3" "$line5" "$line7" "  1 64"
}
parameters "  26.  36.  84.   6.  12.01" "   20.000    2.000      5.00" \
  "   15.000   31.000   25.000   21.500  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/kr.dat"
parameters "  26.  54. 131.   6.  12.01" "   50.000    2.000      3.00" \
  "   40.000   39.000   60.000   28.000  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/xe.dat"
parameters "  64.  92. 238.   6.  12.01" "   20.000    2.000     20.00" \
  "   15.000  137.000   25.000  117.000  1" "   1.00       .100E+04   .1000E-03   .1000E-06" > "$folder/u.dat"
parameters "  26.  36.  84.   6.  12.01" "   20.000    2.000      5.00" \
  "   15.000   31.000   25.000   21.500  1" "   1.00       1.00        .1000E-03   .1000E-06" > "$folder/krfine.dat"
# Answers: none (every question "no"), or "yes" to the energy loss with the stored points.
printf '' > "$folder/kr.in"
printf '\ny\n\n\n\n\n\n' > "$folder/xe.in"
printf '\ny\n\n\n\n\n\n' > "$folder/u.in"
printf '' > "$folder/krfine.in"

# One timed process, run in the working folder: "wall user+system" in seconds.
run_once() {
  local build=$1 run=$2
  cp "$folder/$run.dat" ruziri.dat
  local TIMEFORMAT='%3R %3U %3S'
  # krfine ends on an integrator failure (a non-zero status) part of the way through; its time
  # up to there is what is measured.
  { time "$build" < "$folder/$run.in" > /dev/null 2>&1 || true; } 2> "$folder/time"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$folder/time"
}

mkdir "$folder/work"
cd "$folder/work"
for run in kr xe u krfine; do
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

#!/usr/bin/env bash
# The file writes of `korvel run` on the shipped Kr26+ on C case with steps of 1 µg/cm² (5000
# output thicknesses), for one or more builds: the write, rename and open system calls that
# strace counts, and the median wall-clock and processor time of whole runs.
#
#   bench/run_file_writes.sh [-n REPEATS] KORVEL [KORVEL ...]
set -euo pipefail

repeats=11
if [[ "${1:-}" == "-n" ]]; then
  repeats=$2
  shift 2
fi
if [[ $# -lt 1 ]]; then
  echo "usage: $0 [-n REPEATS] KORVEL [KORVEL ...]" >&2
  exit 2
fi
command -v strace > /dev/null || { echo "$0: strace is needed (apt-get install strace)" >&2; exit 2; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
case_options=(run -q --projectile Kr --charge 26 --energy 20 --target C --thickness 5 --max-step 1)

for build in "$@"; do
  build=$(realpath "$build")
  rm -rf "$folder/out"
  strace -f -c -o "$folder/calls" -e trace=write,rename,openat "$build" "${case_options[@]}" -o "$folder/out" > /dev/null
  calls=$(awk '$NF == "write" || $NF == "rename" || $NF == "openat" { printf "%s %s  ", $NF, $4 }' "$folder/calls")
  : > "$folder/times"
  for ((i = 0; i < repeats; ++i)); do
    rm -rf "$folder/out"
    { TIMEFORMAT='%3R %3U %3S'; time "$build" "${case_options[@]}" -o "$folder/out" > /dev/null; } 2>> "$folder/times"
  done
  wall=$(awk '{ print $1 }' "$folder/times" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  cpu=$(awk '{ print $2 + $3 }' "$folder/times" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  printf '%s\n  %s\n  wall %.1f ms, cpu %.1f ms (median of %d)\n' "$build" "$calls" "$(echo "$wall * 1000" | bc)" \
    "$(echo "$cpu * 1000" | bc)" "$repeats"
done

#!/usr/bin/env bash
# Instructions executed by whole korvel processes on the four classic runs of
# bench/classic_runs.sh, counted by callgrind, for one or more builds:
#
#   bench/instructions.sh KORVEL [KORVEL ...]
#
# Prints one line per run: the instruction count of each build and, with two or more builds,
# the ratio of the first build's count to each later one's (2.00 = half the instructions).
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 KORVEL [KORVEL ...]" >&2
  exit 2
fi
command -v valgrind > /dev/null || { echo "$0: valgrind is not installed" >&2; exit 2; }
builds=()
for build in "$@"; do builds+=("$(realpath "$build")"); done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
source "$(dirname "$(realpath "$0")")/classic_runs.sh"
write_classic_runs "$folder"

# The instruction count of one run of a build, in the working folder.
count_once() {
  local build=$1 run=$2
  cp "$folder/$run.dat" ruziri.dat
  valgrind --tool=callgrind --callgrind-out-file="$folder/callgrind.out" \
    "$build" < "$folder/$run.in" > /dev/null 2> "$folder/valgrind.log" || true
  awk '/^summary:/ { print $2 }' "$folder/callgrind.out"
}

mkdir "$folder/work"
cd "$folder/work"
printf '%-7s' run
for b in "${!builds[@]}"; do printf ' %15s' "build$((b + 1))"; done
for ((b = 1; b < ${#builds[@]}; ++b)); do printf ' %9s' "1/$((b + 1))"; done
printf '\n'
for run in "${classic_runs[@]}"; do
  counts=()
  for build in "${builds[@]}"; do counts+=("$(count_once "$build" "$run")"); done
  printf '%-7s' "$run"
  for count in "${counts[@]}"; do printf ' %15s' "$count"; done
  for ((b = 1; b < ${#counts[@]}; ++b)); do
    awk -v a="${counts[0]}" -v n="${counts[$b]}" 'BEGIN { printf " %9.2f", a / n }'
  done
  printf '\n'
done
for b in "${!builds[@]}"; do echo "build$((b + 1)): ${builds[$b]}"; done

#!/usr/bin/env bash
# Byte-for-byte comparison of two korvel builds on whole classic runs of varied systems: every
# result file, the rewritten parameter file and the console transcript of each run must be the
# same. The clock readings (begin, end and elapsed times, the date of the headers) are masked,
# as they differ between any two processes.
#
#   bench/compare_outputs.sh OLD/korvel NEW/korvel
#
# Prints one line per system and exits 1 when any output differs (or a run made no result
# files), 0 when all are identical.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 OLD/korvel NEW/korvel" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
source "$(dirname "$(realpath "$0")")/classic_runs.sh"

# name | line 1: Q ZP mass ZT target mass | line 3: energy density thickness |
# line 5: E1 S1 E2 S2 correction | line 7: steps and tolerances | line 9 | energy loss (y/n)
systems=(
  "kr_default|  26.  36.  84.   6.  12.01|   20.000    2.000      5.00|   15.000   31.000   25.000   21.500  1|   1.00       .100E+04   .1000E-03   .1000E-06|  1 64|n"
  "xe_loss|  26.  54. 131.   6.  12.01|   50.000    2.000      3.00|   40.000   39.000   60.000   28.000  1|   1.00       .100E+04   .1000E-03   .1000E-06|  1 64|y"
  "u_thick_loss|  64.  92. 238.   6.  12.01|   20.000    2.000     20.00|   15.000  137.000   25.000  117.000  1|   1.00       .100E+04   .1000E-03   .1000E-06|  1 64|y"
  "kr_fine|  26.  36.  84.   6.  12.01|   20.000    2.000      1.00|   15.000   31.000   25.000   21.500  1|   1.00       1.00       .1000E-03   .1000E-06|  1 64|n"
  "o_bare_short|   8.   8.  16.   6.  12.01|    5.000    2.000      1.00|    4.000    1.500    6.000    1.300  1|   1.00       .100E+04   .1000E-03   .1000E-06|  0 60|n"
  "ar_al|  10.  18.  40.  13.  26.98|   10.000    2.700      2.00|    8.000   10.000   12.000    9.000  1|   1.00       .100E+03   .1000E-03   .1000E-06|  1 64|y"
  "fe_cu|  20.  26.  56.  29.  63.55|   30.000    8.960      4.00|   25.000   13.000   35.000   11.000  0|   2.00       .500E+03   .1000E-02   .1000E-05|  1 64|n"
  "au_gold|  55.  79. 197.  79. 196.97|   80.000   19.300      8.00|   70.000   30.000   90.000   27.000  1|   1.00       .100E+04   .1000E-03   .1000E-06|  0 66|y"
  "u_bare_be|  92.  92. 238.   4.   9.01|  200.000    1.850     10.00|  150.000   40.000  250.000   35.000  1|   5.00       .100E+04   .1000E-03   .1000E-06|  1 64|n"
  "ne_low|   2.  10.  20.   6.  12.01|    2.000    2.000       .50|    1.500    2.500    2.500    2.300  1|    .500      .100E+03   .1000E-03   .1000E-06|  1 64|y"
  "xe_loose|  40.  54. 131.  13.  26.98|  100.000    2.700      6.00|   90.000   20.000  110.000   18.000  1|   1.00       .100E+04   .1000E-01   .1000E-04|  1 64|n"
  "kr_tight|  30.  36.  84.   6.  12.01|   40.000    2.000      3.00|   35.000   20.000   45.000   17.000  1|   1.00       .200E+03   .1000E-04   .1000E-07|  0 64|y"
  "pb_c|  60.  82. 208.   6.  12.01|   15.000    2.000      2.00|   12.000   95.000   18.000   85.000  1|   1.00       .100E+04   .1000E-03   .1000E-06|  1 64|y"
  "s_cu|   6.  16.  32.  29.  63.55|    8.000    8.960      1.50|    6.000    9.000   10.000    8.000  1|   1.00       .100E+03   .1000E-03   .1000E-06|  0 64|n"
)

# Masks the clock readings of a file, in place.
mask_clock() {
  LC_ALL=C sed -E -i \
    -e 's/(begin|end) time = +[0-9]+ h +[0-9]+ mn +[0-9]+ s/\1 time = (clock)/g' \
    -e 's/elapsed time= *[0-9]+ h +[0-9]+ mn +[0-9]*\.[0-9]+ s/elapsed time=(clock)/g' \
    -e 's#[0-9]{2}/[0-9]{2}/[0-9]{4}#(date)#g' "$1"
}

# Runs a build on the system in the given folder; its files are then masked.
run_build() {
  local build=$1 work=$2 answers=$3
  mkdir -p "$work"
  cp "$folder/ruziri.dat" "$work/ruziri.dat"
  (cd "$work" && "$build" < "$answers" > console.txt 2>&1 || echo "exit status $?" >> console.txt)
  for file in "$work"/*; do mask_clock "$file"; done
}

differences=0
for system in "${systems[@]}"; do
  IFS='|' read -r name line1 line3 line5 line7 line9 loss <<< "$system"
  printf '%s\r\n\r\n' "$line1" "$line3" "$line5" "$line7" "$line9" > "$folder/ruziri.dat"
  if [[ $loss == y ]]; then printf '\ny\n\n\n\n\n\n' > "$folder/answers"; else printf '' > "$folder/answers"; fi
  run_build "$old" "$folder/$name/old" "$folder/answers"
  run_build "$new" "$folder/$name/new" "$folder/answers"
  results=$(find "$folder/$name/old" -name '*.PRN' | wc -l)
  if [[ $results -eq 0 ]]; then
    echo "$name: no result files"
    differences=1
  elif diff -r "$folder/$name/old" "$folder/$name/new" > "$folder/diff" 2>&1; then
    echo "$name: identical ($results result files, $(cat "$folder/$name/old"/*.PRN | wc -l) lines)"
  else
    echo "$name: DIFFERENT"
    head -20 "$folder/diff"
    differences=1
  fi
done
exit "$differences"

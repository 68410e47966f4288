#!/usr/bin/env bash
# Memory and throughput of a large `korvel scan --points summary`: cheap points (argon through
# 1 to 10 µg/cm² of carbon) over energies × thicknesses, 10⁵ points by default, on every core.
# The resident memory of the process is sampled every 0.5 s from /proc/PID/status (VmRSS) into
# rss.csv beside the scan, and the peak and the points per second are printed. Then the speed-up
# of every core over --jobs 1, on a smaller scan. Run from the project root after a build:
#   bench/scan_memory.sh [build] [energies] [speed-up energies]
# The scan has 10 thicknesses per energy: 10000 energies give 10⁵ points, 100000 give 10⁶.
set -euo pipefail
build="${1:-build}"
energies="${2:-10000}"
speedupEnergies="${3:-500}"
korvel="$(cd "$build" && pwd)/korvel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/case.toml" <<'CASE'
[projectile]
element = "Ar"
charge = 10
energy = 10
[target]
element = "C"
thickness = 0.001
CASE
cores="$(nproc)"
thicknesses="0.001:0.01:0.001"
energyAxis() { awk -v n="$1" 'BEGIN { printf "10:%.2f:0.01", 10 + (n - 1) * 0.01 }'; }

# The scan in the background, its VmRSS sampled until it ends.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on ${cores} cores"
start="$(date +%s.%N)"
"$korvel" scan "$work/case.toml" -q --points summary --energy "$(energyAxis "$energies")" --thickness "$thicknesses" \
  -o "$work/scan" &
pid=$!
echo "time_s,rss_kB" > "$work/rss.csv"
while kill -0 "$pid" 2> /dev/null; do
  rss="$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)"
  [ -n "$rss" ] && echo "$(echo "$(date +%s.%N) $start" | awk '{ printf "%.1f", $1 - $2 }'),$rss" >> "$work/rss.csv"
  sleep 0.5
done
wait "$pid"
end="$(date +%s.%N)"
points="$(($(wc -l < "$work/scan/scan.csv") - 1))"
cp "$work/rss.csv" "rss-$points.csv"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F, -v points="$points" -v start="$start" -v end="$end" 'NR > 1 { if ($2 > peak) peak = $2; n++ }
  END { printf "%d points in %.1f s (%.0f points/s), %d samples of VmRSS, peak %.1f MB; the samples are in rss-%d.csv\n",
        points, end - start, points / (end - start), n, peak / 1024, points }' "$work/rss.csv"

# The speed-up of every core over one thread, best of two runs each. On a shared machine the
# processor time per point tells whether the threads slow each other down: it stays that of one
# thread when the scan scales, whatever share of the cores the other users leave it.
best() {  # "wall_s cpu_s" of the faster of two runs with $1 threads
  local fastest=""
  for _ in 1 2; do
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$korvel" scan "$work/case.toml" -q --points summary --jobs "$1" \
      --energy "$(energyAxis "$speedupEnergies")" --thickness "$thicknesses" -o "$work/speed$1" > /dev/null
    fastest="$(awk -v best="$fastest" '{ t = $1; c = $2 + $3; split(best, b, " ");
      if (best == "" || t < b[1]) print t, c; else print best }' "$work/time")"
  done
  echo "$fastest"
}
points=$((speedupEnergies * 10))
one="$(best 1)"
all="$(best "$cores")"
echo "$one $all $cores $points" | awk '{
  printf "%d points: --jobs 1 %.2f s (%.2f ms of processor time a point), --jobs %d %.2f s (%.2f ms a point)\n",
    $6, $1, 1000 * $2 / $6, $5, $3, 1000 * $4 / $6
  printf "speed-up %.2f on %d cores (target at least %.2f); load average now %s\n", $1 / $3, $5, 0.7 * $5, load }' \
  load="$(cut -d' ' -f1-3 /proc/loadavg)"

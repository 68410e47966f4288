#!/usr/bin/env bash
# Speed of `korvel scan` on the machine's cores: a 120-point scan (30 energies × 4 targets,
# 5 mg/cm²) with one thread and with as many threads as cores, each timed as a whole process
# (best of three), and the ratio. Run from the project root after a build:
#   bench/scan_speed.sh [build]
set -euo pipefail
build="${1:-build}"
korvel="$(cd "$build" && pwd)/korvel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/case.toml" <<'CASE'
[projectile]
element = "Kr"
charge = 26
energy = 20
[target]
element = "C"
thickness = 5
[scan]
energy = "10:300:10"
target = ["C", "Al", "Cu", "Au"]
CASE
cores="$(nproc)"
best() {  # the smallest wall time in seconds of three runs of the scan with $1 threads
  local fastest=""
  for _ in 1 2 3; do
    local start end
    start="$(date +%s.%N)"
    "$korvel" scan "$work/case.toml" -q --jobs "$1" -o "$work/out$1" > /dev/null
    end="$(date +%s.%N)"
    fastest="$(echo "$start $end $fastest" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')"
  done
  echo "$fastest"
}
one="$(best 1)"
all="$(best "$cores")"
echo "120 points: --jobs 1 ${one} s, --jobs ${cores} ${all} s"
echo "$one $all $cores" | awk '{printf "speed-up %.2f on %d cores (target at least %.2f)\n", $1 / $2, $3, 0.7 * $3}'

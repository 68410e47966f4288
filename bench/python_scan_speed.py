"""Speed of korvel.scan on threads: a 16-point scan (16 energies of xenon through 20 mg/cm² of
gold, thickness steps of at most 10 µg/cm²) with jobs=1 and with jobs=8, best of three each,
the ratio, and a check that both give the same bits. Run from the project root after a build:
    PYTHONPATH=build/python /usr/bin/python3 bench/python_scan_speed.py [JOBS]
"""
import sys
import time

import numpy as np

import korvel

JOBS = int(sys.argv[1]) if len(sys.argv) > 1 else 8
CASE = dict(projectile="Xe", charge=40, target="Au", thickness=20, steps=(1, 10), energy=np.arange(20, 100, 5))


def fastest(jobs):
    """The smallest wall time (s) of three scans on `jobs` threads, and the last scan."""
    times = []
    for _ in range(3):
        start = time.perf_counter()
        scan = korvel.scan(**CASE, jobs=jobs)
        times.append(time.perf_counter() - start)
    return min(times), scan


one_time, one = fastest(1)
many_time, many = fastest(JOBS)
same = one.csv == many.csv and all(
    np.array_equal(a.fractions.view(np.uint32), b.fractions.view(np.uint32)) for a, b in zip(one, many))
print(f"{len(one)} points: jobs=1 {one_time:.3f} s, jobs={JOBS} {many_time:.3f} s, "
      f"{one_time / many_time:.2f} times faster; same numbers: {same}")
sys.exit(0 if same else 1)

"""The module's arrays hold the bits of the tables of `korvel run` for the same case, whatever
the threads of a scan."""
import csv
import os

import numpy as np
import pytest

import korvel
from conftest import QUICK, SOURCE_DIR

TABLES = ("fractions.csv", "configurations.csv", "populations.csv", "cross_sections.csv")


def read_table(path):
    """A table of korvel run: its header and its numbers as float32, which the shortest
    round-trip digits give back bit for bit."""
    with open(path, newline="") as file:
        rows = list(csv.reader(file))
    return rows[0], np.array([[np.float32(field) for field in row] for row in rows[1:]], dtype=np.float32)


def same_bits(a, b):
    return a.dtype == b.dtype and a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def test_arrays_are_the_tables_of_korvel_run(korvel_run):
    folder = korvel_run("--projectile", "Kr", "--charge", 30, "--energy", 20, "--target", "C", "--thickness", 2,
                        "--stopping-points", 10, 0.5, 30, 0.3)
    run = korvel.run(**QUICK)
    header, fractions = read_table(folder / "fractions.csv")
    assert header[2:-4] == [f"q{q}" for q in run.charges]
    for column, array in ((0, run.thickness), (1, run.energy), (-4, run.qmean_in), (-3, run.qmean_out),
                          (-2, run.width), (-1, run.stopping_power)):
        assert same_bits(fractions[:, column], array)
    assert same_bits(fractions[:, 2:-4], run.fractions)
    _, configurations = read_table(folder / "configurations.csv")
    assert same_bits(configurations[:, 2:], run.configurations)
    _, populations = read_table(folder / "populations.csv")
    assert same_bits(populations[:, 2:], run.populations)
    _, sets = read_table(folder / "cross_sections.csv")
    cs = run.cross_sections
    assert len(cs) > 2
    assert same_bits(sets[:, 0], cs.thickness) and same_bits(sets[:, 1], cs.energy)
    assert same_bits(sets[:, 2], cs.qmean) and same_bits(sets[:, 3:], cs.values)


def test_a_case_file_with_keywords_on_top_is_the_run_of_the_command_line(korvel_run, tmp_path):
    case = os.path.join(SOURCE_DIR, "docs", "kr26.toml")
    folder = korvel_run(case, "--thickness", 3, "--best", 34, "--equilibrium-tolerance", 0.3)
    run = korvel.run(case=case, thickness=3, best=34, equilibrium_tolerance=0.3)
    run.write(tmp_path / "module")
    for name in TABLES + ("summary.json",):
        assert (tmp_path / "module" / name).read_bytes() == (folder / name).read_bytes(), name
    assert run.summary["best"]["thickness_ug_cm2"] == run.best(34).thickness


def test_scan_points_have_the_numbers_of_single_runs_on_any_number_of_threads():
    axes = dict(energy=[10, 25.5], target=["C", "Al"], charge=[28, 30])
    keywords = {key: value for key, value in QUICK.items() if key not in axes}
    one = korvel.scan(**keywords, **axes, jobs=1)
    many = korvel.scan(**keywords, **axes, jobs=4)
    assert one.csv == many.csv and one.json == many.json
    assert len(one) == 8 and not one.failed
    for a, b in zip(one, many):
        assert same_bits(a.fractions, b.fractions) and same_bits(a.cross_sections.values, b.cross_sections.values)
    alone = korvel.run(**{**keywords, "energy": 25.5, "target": "Al", "charge": 28})
    assert same_bits(one[6].fractions, alone.fractions) and same_bits(one[6].width, alone.width)


def test_cross_sections_are_the_first_set_of_a_run():
    values = korvel.cross_sections("Kr", 30, 20, "C", cross_sections={"1s Ionization": 2})
    run = korvel.run(**QUICK, cross_sections={"1s ionization": 2})
    assert list(values) == list(korvel.CrossSections.names) and len(values) == 38
    first = np.array(list(values.values()), dtype=np.float32)
    assert same_bits(first, run.cross_sections.values[0])
    assert values["1s Ionization"] == run.cross_sections["1s Ionization"][0]

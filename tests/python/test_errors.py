"""Failures as exceptions that name what was wrong; nothing a caller passes crashes the interpreter;
Ctrl-C and errors of the progress callable stop a calculation promptly."""
import math
import os
import random
import signal
import time

import numpy as np
import pytest

import korvel
from conftest import QUICK

SMALL = dict(QUICK, thickness=0.2)


@pytest.mark.parametrize("change, key, error", [
    (dict(charge="26"), "charge=", korvel.InputError),
    (dict(charge=26.5), "charge=", korvel.InputError),
    (dict(charge=2**40), "charge=", korvel.InputError),
    (dict(energy=math.nan), "energy=", korvel.InputError),
    (dict(energy="20"), "energy=", korvel.InputError),
    (dict(energy=True), "energy=", korvel.InputError),
    (dict(thickness=1e300), "thickness=", korvel.InputError),
    (dict(thickness=np.array([1.0, 2.0])), "thickness=", korvel.InputError),
    (dict(projectile="Xx"), "projectile=", korvel.InputError),
    (dict(projectile=4.5), "projectile=", korvel.InputError),
    (dict(steps={"min": 1, "maximum": 2}), "steps['maximum']", korvel.InputError),
    (dict(steps=(1,)), "steps=", korvel.InputError),
    (dict(tolerance=(1e-4, "x")), "tolerance[1]", korvel.InputError),
    (dict(tolerance={"relative": 0.5}), "tolerance['relative']", korvel.InputError),
    (dict(stopping=[[1, 2]]), "stopping=", korvel.InputError),
    (dict(stopping=[[1, 2], [3, None]]), "stopping[1][1]", korvel.InputError),
    (dict(cross_sections={"1s Ionisation": 2}), "cross_sections['1s Ionisation']", korvel.InputError),
    (dict(cross_sections={"1s Ionization": -1}), "cross_sections['1s Ionization']", korvel.InputError),
    (dict(frobnicate=1), "frobnicate=", korvel.InputError),
    (dict(charge=7), "charge=", korvel.RefusedError),
    (dict(energy=0.001), "energy=", korvel.RefusedError),
    (dict(thickness=-1), "thickness=", korvel.RefusedError),
    (dict(projectile=93), "projectile=", korvel.RefusedError),
    (dict(stopping="no-such-table.txt"), "stopping=", korvel.FileError),
])
def test_a_wrong_value_is_named_with_what_was_found_and_what_is_accepted(change, key, error):
    with pytest.raises(error) as raised:
        korvel.run(**{**SMALL, **change})
    assert str(raised.value).startswith(key), str(raised.value)
    if error is korvel.InputError:
        assert raised.value.key == key and raised.value.accepted
    assert isinstance(raised.value, korvel.Error)


def test_a_case_file_problem_names_its_line_and_key(tmp_path):
    case = tmp_path / "bad.toml"
    case.write_text('[projectile]\nelement = "Kr"\ncharge = "x"\n')
    with pytest.raises(korvel.InputError, match=r"bad.toml:3:10: projectile.charge") as raised:
        korvel.run(case=case)
    assert raised.value.found == 'the text "x"'
    with pytest.raises(korvel.FileError):
        korvel.run(case=tmp_path / "missing.toml")
    with pytest.raises(korvel.InputError, match="projectile.charge"):
        korvel.run(case=case, charge=None)
    with pytest.raises(korvel.InputError, match=r"case="):
        korvel.run(case=3)


def test_a_stopped_integration_keeps_the_rows_it_reached():
    # Ions that the energy loss brings below the models' lowest energy stop the calculation.
    with pytest.raises(korvel.RefusedError) as raised:
        korvel.run(**{**QUICK, "energy": 0.05, "stopping": [[0.01, 10], [0.1, 20]]})
    stopped = raised.value.run
    assert stopped is not None and not stopped.complete and stopped.summary is None
    assert len(stopped.thickness) == len(stopped.fractions) and stopped.equilibrium is None


def test_the_calculations_refusals_read_as_utf8():
    # The input checks of the calculation word their refusals on its console, in code page 437.
    # (steps of 1 ng/cm² would take more than a million output thicknesses to 5 mg/cm²)
    with pytest.raises(korvel.RefusedError, match="maximum step \\(µg/cm²\\)"):
        korvel.run(**{**SMALL, "thickness": 5, "steps": (1e-3, 1e-3)})
    scan = korvel.scan(**{**SMALL, "thickness": [5, 0.01], "steps": (1e-3, 1e-3)})
    assert "µg/cm²" in scan.points[0]["message"] and scan.points[0]["status"] == "refused"
    assert "µg/cm²" in scan.table["message"][0]


def test_fuzzed_keywords_raise_korvel_errors_or_run():
    values = [None, math.nan, math.inf, -1, 0, 1e300, -1e-300, 2**64, "x", "", "C", b"Kr", True, [], [1, 2],
              [[1, 2], [1, 2]], {}, {"min": "x"}, (0.5, 2), object(), np.float32(3), np.int64(30), np.array(7),
              np.array([1.5, 2]), 1 + 2j, "1:100000000:1", "C,Au", {"1s Ionization": "a"}, [math.nan], ["C", 5]]
    keywords = ["projectile", "charge", "energy", "target", "thickness", "mass", "density", "target_mass", "steps",
                "tolerance", "stopping", "cross_sections", "best", "equilibrium_tolerance"]
    # The keywords each function takes beside the case's element, charge and energy.
    takes = {korvel.run: keywords, korvel.scan: keywords + ["jobs"],
             korvel.cross_sections: ["projectile", "charge", "energy", "target", "mass", "density", "target_mass",
                                     "cross_sections"],
             korvel.stopping: ["projectile", "energy", "target", "mass"]}
    chosen = random.Random(20270102)
    for _ in range(400):
        function = chosen.choice(list(takes))
        given = {key: value for key, value in SMALL.items() if key in takes[function]}
        for key in chosen.sample(takes[function], chosen.randint(1, 3)):
            given[key] = chosen.choice(values + [None] * (function is not korvel.stopping))
        try:
            function(**given)
        except korvel.Error as error:
            assert str(error)


def test_ctrl_c_stops_a_run_at_its_next_output_thickness():
    seen = []

    def interrupt(thickness):
        seen.append(thickness)
        if len(seen) == 3:
            os.kill(os.getpid(), signal.SIGINT)

    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        korvel.run(**{**QUICK, "thickness": 100, "steps": (1, 1)}, progress=interrupt)
    assert len(seen) == 3 and time.monotonic() - start < 5
    assert seen == [1, 2, 3]


def test_ctrl_c_stops_a_scan_and_its_threads():
    def interrupt(done, total):
        os.kill(os.getpid(), signal.SIGINT)

    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        korvel.scan(**{**QUICK, "thickness": 100, "steps": (1, 1), "energy": [10, 20, 30, 40]}, jobs=2,
                    progress=interrupt)
    assert time.monotonic() - start < 5


def test_an_error_of_the_progress_callable_is_raised():
    def fail(thickness):
        raise ZeroDivisionError("in the callback")

    with pytest.raises(ZeroDivisionError, match="in the callback"):
        korvel.run(**SMALL, progress=fail)
    with pytest.raises(korvel.InputError, match="jobs="):
        korvel.scan(**{**SMALL, "charge": [29, 30]}, jobs=0)
    with pytest.raises(korvel.InputError, match="korvel.scan: found no axis"):
        korvel.scan(**SMALL)
    with pytest.raises(korvel.InputError, match=r"energy=: found \"10,x\""):
        korvel.scan(**{**SMALL, "energy": [10, "x"]})

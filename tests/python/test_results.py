"""What a Run and a Scan offer beyond the arrays: answers, frames, files, warnings."""
import json
import warnings

import numpy as np
import pytest

import korvel
from conftest import QUICK


@pytest.fixture(scope="module")
def run():
    return korvel.run(**QUICK, best=34)


def test_answers_follow_the_rows(run):
    assert run.complete and run.summary["exit"]["qmean"] == pytest.approx(float(run.qmean_out[-1]), rel=1e-5)
    best = run.best(33)
    column = run.fraction(33)
    assert best.fraction == column.max() and best.thickness == run.thickness[np.argmax(column)]
    summary = run.summary["best"]
    assert (summary["charge"], np.float32(summary["thickness_ug_cm2"]), np.float32(summary["fraction"])) == run.best(34)
    assert run.equilibrium.tolerance == 1.0
    assert all(a.dtype == np.float32 for a in (run.thickness, run.fractions, run.populations, run.width))
    assert np.allclose(run.fractions.sum(axis=1), 100, atol=1e-3)


@pytest.mark.parametrize("q", [37, -1, 7, 2**40, "34", 34.0, True, None])
def test_a_charge_the_run_does_not_have_is_an_input_error(run, q):
    with pytest.raises(korvel.InputError, match=r"best\(q\)|fraction\(q\)"):
        run.best(q)
    with pytest.raises(korvel.InputError):
        run.fraction(q)


def test_frames_have_the_columns_of_the_tables(run, tmp_path):
    pandas = pytest.importorskip("pandas")
    run.write(tmp_path)
    for name, frame in run.to_pandas().items():
        table = pandas.read_csv(tmp_path / f"{name}.csv", dtype=np.float32)
        assert list(frame.columns) == list(table.columns)
        assert np.array_equal(frame.to_numpy(np.float32), table.to_numpy())
    assert json.loads((tmp_path / "summary.json").read_text()) == run.summary


def test_write_replaces_whole_files_and_leaves_no_partial_one(run, tmp_path):
    (tmp_path / "notes.txt").write_text("mine")
    (tmp_path / "fractions.csv").write_text("old")
    run.write(tmp_path)
    assert (tmp_path / "notes.txt").read_text() == "mine"
    assert (tmp_path / "fractions.csv").read_text().startswith("thickness_ug_cm2,energy_MeV_u,q36,")
    assert not list(tmp_path.glob("*.incomplete"))
    with pytest.raises(korvel.FileError):
        run.write(tmp_path / "notes.txt")


def test_limits_of_the_model_are_validity_warnings():
    with pytest.warns(korvel.ValidityWarning, match="MeV/u") as caught:
        slow = korvel.run("Kr", 30, 0.8, "C", 0.05)
    assert [str(w.message) for w in caught if w.category is korvel.ValidityWarning] == slow.warnings
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert korvel.run(**QUICK).warnings == []


def test_scan_table_is_that_of_korvel_scan():
    scan = korvel.scan("Kr", charge=[30, 7], energy=20, target="C", thickness=[0.5, 1], best=34, jobs=2)
    assert list(scan.table) == ["point", "charge", "thickness_mg_cm2", "status", "final_energy_MeV_u", "qmean_out",
                                "width", "equilibrium_ug_cm2", "dominant_charge", "dominant_fraction",
                                "best_thickness_ug_cm2", "best_fraction", "empirical_qmean_lowest",
                                "empirical_qmean_highest", "warnings", "message"]
    assert scan.table["status"] == ["ok", "ok", "refused", "refused"]
    assert scan.runs[2] is None and "charge= (scan)" in scan.points[2]["message"]
    assert [(p["charge"], p["thickness_mg_cm2"], p["exit_status"]) for p in scan.points] == [
        (30, 0.5, 0), (30, 1, 0), (7, 0.5, 3), (7, 1, 3)]
    assert scan.table["qmean_out"][1] == pytest.approx(scan[1].summary["exit"]["qmean"])
    assert np.isnan(scan.table["qmean_out"][3]) and len(scan.failed) == 2
    pandas = pytest.importorskip("pandas")
    assert list(scan.to_pandas()["point"]) == [1, 2, 3, 4]


def test_scan_write_gives_the_folders_of_korvel_scan(tmp_path):
    scan = korvel.scan(**{**QUICK, "energy": [15, 20]})
    scan.write(tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["E15", "E20", "scan.csv", "scan.json"]
    assert (tmp_path / "scan.csv").read_text() == scan.csv
    assert json.loads((tmp_path / "E20" / "summary.json").read_text()) == scan[1].summary


def test_the_builtin_stopping_is_the_default_and_can_be_switched_off():
    case = {key: value for key, value in QUICK.items() if key != "stopping"}
    builtin = korvel.run(**case)
    assert builtin.inputs["stopping"] == {"model": "builtin", "charge": "pierce-blann"}
    assert builtin.energy[-1] < builtin.energy[0] < 20
    assert np.all(builtin.stopping_power > 0)
    assert builtin.summary["range_mg_cm2"] == pytest.approx(49.15, abs=0.01)
    off = korvel.run(**case, stopping="off")
    assert off.inputs["stopping"] == {"model": "off"}
    assert np.all(off.energy == 20) and np.all(off.stopping_power == 0)
    assert off.summary["range_mg_cm2"] is None

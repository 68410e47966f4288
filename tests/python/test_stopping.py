"""korvel.stopping and korvel.materials: the stopping calculator and the material table of the
command line, by keywords, over arrays of energies."""
import io
import os
import subprocess

import numpy as np
import pytest

import korvel


def test_arrays_of_energies_give_the_stopping_at_each_energy():
    energies = np.array([[0.01, 1.0], [20.0, 1000.0]])
    S = korvel.stopping("Kr", energies, "C")
    assert S.total.shape == (2, 2) and S.total.dtype == np.float64
    assert S.total[1, 0] == korvel.stopping(36, 20, 6).total
    assert np.array_equal(S.total, S.electronic + S.nuclear)
    assert 20 < S.total[1, 0] < 30  # Kr at 20 MeV/u in carbon: some 24 MeV/(mg/cm²)
    assert korvel.stopping("Kr", 20, "C", mass=90).total != S.total[1, 0]


def test_a_compound_follows_braggs_rule_by_mass_fraction():
    energies = np.geomspace(0.05, 500, 7)
    water = korvel.stopping("Ar", energies, {"H": 1, "O": 8})  # mass parts, normalised
    hydrogen, oxygen = korvel.stopping("Ar", energies, "H"), korvel.stopping("Ar", energies, "O")
    assert np.allclose(water.total, (hydrogen.total + 8 * oxygen.total) / 9, rtol=1e-12)


@pytest.mark.parametrize("change, key", [
    (dict(energy=2000), "energy="),
    (dict(energy=0.001), "energy="),
    (dict(energy=[1, float("nan")]), "energy="),
    (dict(energy="fast"), "energy="),
    (dict(projectile="Xx"), "projectile="),
    (dict(projectile=True), "projectile="),
    (dict(target=93), "target="),
    (dict(target="Xx"), "target="),
    (dict(target={1.5: 1}), "target[1.5]"),
    (dict(thickness=-1), "thickness="),
    (dict(thickness="thick"), "thickness="),
    (dict(target={"H": 0}), "target['H']"),
    (dict(target={}), "target="),
    (dict(mass=-1), "mass="),
    (dict(effective_charge="effective"), "effective_charge="),
])
def test_a_wrong_value_names_its_keyword(change, key):
    with pytest.raises(korvel.InputError) as raised:
        korvel.stopping(**{"projectile": "Kr", "energy": 20, "target": "C", **change})
    assert raised.value.key == key


def korvel_stopping(*args):
    """The CSV of `korvel stopping ARGS --csv` as columns."""
    out = subprocess.run([os.environ["KORVEL_PROGRAM"], "stopping", *args, "--csv"], check=True,
                         capture_output=True, text=True).stdout
    return np.genfromtxt(io.StringIO(out), delimiter=",", names=True)


# A material, a formula or a mass-fraction dict gives the numbers of the command line for the same
# target, with the range and the energy after a thickness, NaN where the ion stops inside.
@pytest.mark.parametrize("target", ["mylar", "Al2O3", "Au"])
def test_the_module_answers_as_the_command_line_does(target):
    cli = korvel_stopping("--projectile", "U", "--energy", "2,11.4,50", "--target", target, "--thickness", "20")
    S = korvel.stopping("U", [[2, 11.4, 50]], target, thickness=20)
    assert S.range.shape == S.energy_after.shape == S.stopped.shape == (1, 3)
    assert np.array_equal(S.electronic[0], cli["electronic_MeV_per_mg_cm2"])
    assert np.array_equal(S.range[0], cli["range_mg_cm2"])
    assert list(S.stopped[0]) == list(cli["energy_after_MeV_u"] == 0)
    assert np.array_equal(np.nan_to_num(S.energy_after[0]), cli["energy_after_MeV_u"])
    material = next((m for m in korvel.materials() if target.lower() in (m.name, *m.aliases)), None)
    if material is not None:
        by_mass = korvel.stopping("U", 11.4, material.mass_fractions)
        assert by_mass.total == pytest.approx(S.total[0, 1], rel=1e-12)
    one = korvel.stopping("U", 11.4, target)
    assert one.energy_after is None and one.stopped is None
    assert one.range == pytest.approx(S.range[0, 1], rel=1e-6)


def test_the_material_table_is_the_command_lines():
    listing = subprocess.run([os.environ["KORVEL_PROGRAM"], "materials"], check=True, capture_output=True,
                             text=True).stdout
    names = [line.split()[0] for line in listing.splitlines()[1:-1]]
    table = korvel.materials()
    assert [m.name for m in table] == names
    mylar = table[names.index("mylar")]
    assert (mylar.formula, mylar.phase) == ("C10H8O4", "solid") and mylar.density > 1
    assert next(m for m in table if m.name == "havar").formula is None
    air = next(m for m in table if m.name == "air")
    assert air.phase == "gas" and 0.001 < air.density < 0.0013  # at 1 atm and 20 °C
    for m in table:
        assert sum(m.mass_fractions.values()) == pytest.approx(1, abs=1e-3), m.name

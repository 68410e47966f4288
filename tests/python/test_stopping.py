"""korvel.stopping: the built-in stopping model by keywords, over arrays of energies."""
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
    (dict(target={"H": 0}), "target['H']"),
    (dict(target={}), "target="),
    (dict(mass=-1), "mass="),
    (dict(effective_charge="effective"), "effective_charge="),
])
def test_a_wrong_value_names_its_keyword(change, key):
    with pytest.raises(korvel.InputError) as raised:
        korvel.stopping(**{"projectile": "Kr", "energy": 20, "target": "C", **change})
    assert raised.value.key == key

"""Charge states of krypton after 20 mg/cm² of carbon, over incident energies from 20 to 100 MeV/u
(below about 18 MeV/u the ions stop inside 20 mg/cm²).

Run as `python3 docs/python_scan.py [PICTURE.png]` (default: kr26_energies.png in the current folder).
"""
import sys

import matplotlib.pyplot as plt
import numpy as np

import korvel

energies = np.arange(20, 101, 10)
scan = korvel.scan(projectile="Kr", charge=26, energy=energies, target="C", thickness=20)

# The exit distribution of every point: the last row of its fractions.
charges = scan[0].charges
exit_fractions = np.array([run.fractions[-1] for run in scan])
shown = [i for i, q in enumerate(charges) if exit_fractions[:, i].max() > 1.0]

figure, (fractions, mean) = plt.subplots(2, 1, sharex=True, figsize=(7, 6))
for i in shown:
    fractions.plot(energies, exit_fractions[:, i], marker="o", label=f"{charges[i]}+")
fractions.set_ylabel("fraction after the target (%)")
fractions.legend(ncol=3, fontsize="small")
mean.plot(energies, scan.table["qmean_out"], marker="o", color="black")
mean.set_xlabel("incident energy (MeV/u)")
mean.set_ylabel("mean charge")
figure.suptitle("Kr26+ through 20 mg/cm² of carbon")
figure.tight_layout()
figure.savefig(sys.argv[1] if len(sys.argv) > 1 else "kr26_energies.png", dpi=100)

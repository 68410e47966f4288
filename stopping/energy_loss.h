#pragma once
// The energy an ion loses along a target: range, energy after a thickness, and the stopping
// table the calculation interpolates. Stopping is the total (electronic + nuclear) and the
// energy equation dE/dx = −S(E)/A, E in MeV/u, x in mg/cm². The integrals run in ln E with
// 4-point Gauss–Legendre steps of 1/200 decade.
#include <optional>
#include <vector>

#include "stopping/stopping_power.h"

// CSDA range in mg/cm² at E MeV/u: ∫ A dE'/S(E') from kLowestStoppingEnergy (the lowest energy of
// the model, where the calculation ends) to E; the path below 0.01 MeV/u is left out. None for
// E outside the model's energies.
std::optional<double> csdaRange(const StoppingCase& stoppingCase, double E);

// The CSDA ranges at several energies (in any order; none for an energy outside the model's) in
// one pass up through them, each the range at the energy below it and the path between: one
// energy's is csdaRange's; of several, each agrees with csdaRange's to about 1e-6 (the jump of
// ZBL's s(ε) at ε = 30 falls in different steps).
std::vector<std::optional<double>> csdaRanges(const StoppingCase& stoppingCase, const std::vector<double>& energies);

// The energy after a thickness: the exit energy in MeV/u, or kLowestStoppingEnergy with
// `stopped` when the ion comes down to it inside the thickness.
struct Transmission {
  double energy = 0.0;
  bool stopped = false;
};

// The energy after `thickness` mg/cm² (>= 0) of an ion entering at E MeV/u; none for E outside
// the model's energies or a negative or non-finite thickness.
std::optional<Transmission> energyAfterThickness(const StoppingCase& stoppingCase, double E, double thickness);

// A row of the calculation's stopping table: energy (MeV/u) and total stopping power of the
// whole ion (MeV/(mg/cm²)), the unit of the `[stopping]` table of `korvel run`.
struct StoppingTableRow {
  double energy = 0.0;
  double stoppingPower = 0.0;
};

// The stopping table from `lowestEnergy` up to the incident energy, rows by rising energy on a
// logarithmic grid of 100 rows per decade (both ends included). The calculation follows the
// chord between two rows in each segment; on this grid that reproduces the direct integration
// of the energy loss to better than 0.1 % of the energy lost. None unless
// kLowestStoppingEnergy <= lowestEnergy < incidentEnergy <= kHighestStoppingEnergy.
std::optional<std::vector<StoppingTableRow>> stoppingTable(const StoppingCase& stoppingCase, double incidentEnergy,
                                                           double lowestEnergy = kLowestStoppingEnergy);

#pragma once
// Warnings for a run whose results lie outside what the model can be trusted with.
//
// - ZP/v above 2 (v the ion velocity in atomic units, 137.036·β with γ = 1 + E/931.5): slow,
//   highly charged ions capture mostly into shells above n = 3, which the model leaves out, so
//   capture is underestimated and the computed charge comes out too high. Checked at the lowest
//   energy of the run.
// - The 28-electron limit: the state space ends at 28 electrons; once more than 0.1 % of the
//   ions carry 28, ions that would take more are missing and the charge comes out too high.
// - The energy range of confidence, 1 to 1000 MeV/u, checked at the incident and the lowest
//   energy of the run. Below 1 MeV/u (v ≈ 6.3 a.u.) the ion is slower than the target's
//   electrons, where the first-order ionization and excitation and the capture models lose their
//   footing; above 1000 MeV/u (γ ≈ 2) relativistic effects that the models leave out (the
//   magnetic interaction, relativistic projectile wave functions) grow. The models take
//   0.01 MeV/u and more, and their cross sections stay finite up to several GeV/u, but the
//   range in which their charge states are to be believed is the narrower one. An ion that enters
//   within the range and slows below 1 MeV/u in the target is warned of by its lowest energy.
#include <string>
#include <vector>

#include "case/case.h"
#include "analysis/run_records.h"

inline constexpr double kLargestZOverV = 2.0;
inline constexpr float kLimitFraction = 0.1f;  // percent of the ions with 28 electrons
inline constexpr double kLowestTrustedEnergy = 1.0;     // MeV/u
inline constexpr double kHighestTrustedEnergy = 1000.0; // MeV/u

// Velocity (atomic units) of an ion of the energy (MeV/u).
double ionVelocity(double energy);

// One line of text per warning that applies to the run, none when none does.
std::vector<std::string> validityWarnings(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows);

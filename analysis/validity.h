#pragma once
// Warnings for a run whose results lie outside what the model can be trusted with. Each warning
// reads "HEADLINE: explanation"; the pictures and scan.csv show the headline, the summary the
// whole text.
//
// - ZP/v above 2 (v the ion velocity in atomic units, 137.036·β with γ = 1 + E/931.5): slow,
//   highly charged ions capture mostly into shells above n = 3, which the model leaves out, so
//   capture is underestimated and the computed charge comes out too high. Checked at the lowest
//   energy of the run.
// - The 28-electron limit: the state space ends at 28 electrons (n ≤ 3 full), so an ion with 28
//   electrons that captures one more stays counted among the 28-electron ones. The warning fires
//   when that capture could move a fraction by more than 0.1 percentage point (see
//   electronLimitShift), and says by about how much.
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
inline constexpr double kLargestLimitShift = 0.1;  // percentage points
inline constexpr double kLowestTrustedEnergy = 1.0;     // MeV/u
inline constexpr double kHighestTrustedEnergy = 1000.0; // MeV/u

// Velocity (atomic units) of an ion of the energy (MeV/u).
double ionVelocity(double energy);

// How far the 28-electron limit may move the fractions of a run.
struct ElectronLimitShift {
  double percentagePoints = 0.0;  // about how much of the ions should have gone beyond 28 electrons
  float largestFraction = 0.0f;   // the largest percent of ions with 28 electrons
  float thickness = 0.0f;         // µg/cm², where it occurs (0: the incident ions)
};

// The ions that should have left the 28-electron states, in percentage points:
//   Δ = ∫ F28(t) σ4 n dt over the target,
// F28 the percent of ions with 28 electrons at thickness t (the incident distribution at t = 0,
// then the rows, by the trapezoidal rule), n = 6.022e17/AT target atoms per µg/cm², and σ4 the
// capture into n = 4, estimated as the model's capture (MEC + REC) into the whole n = 3 shell,
// 3s + 3p + 3d at the refresh in force, times (3/4)³, the n⁻³ fall of capture into high shells.
// In a thick target ionization takes the n = 4 electron away again, and the ions beyond 28
// electrons come from the 28-electron ones: Δ is capped at the largest F28.
ElectronLimitShift electronLimitShift(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                      const std::vector<RefreshRow>& refreshes);

// One text per warning that applies to the run, none when none does.
std::vector<std::string> validityWarnings(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                          const std::vector<RefreshRow>& refreshes);

// The headline of a warning: its text up to the first ": ".
std::string warningHeadline(const std::string& warning);

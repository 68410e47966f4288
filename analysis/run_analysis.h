#pragma once
// The answers users come for, from the rows of a run: the moments of a charge-state
// distribution, the equilibrium thickness, the thickness that gives the most of one charge
// state, and the charge states that matter. The charges of a run go from ZP down to
// lowestCharge(ZP); the fraction of charge q is fractions[ZP − q].
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"
#include "analysis/run_records.h"

struct ChargeMoments {
  double mean = 0.0;   // mean charge
  double width = 0.0;  // standard deviation of the charge
};

// Mean and standard deviation of the charge distribution of a row, normalised by the sum of its
// fractions (zeros when the fractions sum to 0).
ChargeMoments chargeMoments(const ThicknessRow& row, int32_t ZP);

// The equilibrium thickness, defined on the output thicknesses t1 < … < tn of the run with the
// exit distribution F(tn) as the reference:
// - a row is settled when every charge-state fraction lies within the tolerance (percentage
//   points) of the exit distribution;
// - tk is the first thickness from which every row up to the end is settled;
// - equilibrium is reached at tk when tk ≤ tn / 2, i.e. the fractions have stayed settled over
//   at least the second half of the run; otherwise it is not reached (null, with the reason and
//   tk as "within the tolerance from").
// The second-half test keeps an unfinished approach from passing as equilibrium: the last row
// is settled by definition, and a distribution still drifting slowly stays close to the last
// row over the last few rows. For an approach like exp(−t/λ), deviations above the tolerance
// before tk put λ at about tk or below, so a run that goes on to 2·tk ends within less than
// about the tolerance of the true equilibrium.
struct Equilibrium {
  std::optional<float> thickness;   // µg/cm², when reached
  double tolerance = 1.0;           // percentage points
  std::optional<float> settledFrom; // tk, µg/cm² (none for a run without rows)
  std::string reason;               // why it is not reached; empty when reached
};

inline constexpr double kDefaultEquilibriumTolerance = 1.0;  // percentage points

Equilibrium findEquilibrium(const std::vector<ThicknessRow>& rows, double tolerance);

// "1 percentage point", "0.5 percentage points".
std::string percentagePointsText(double points);

// A charge state's largest fraction (percent) in a run and the first thickness where it occurs.
struct ChargeMaximum {
  int32_t charge = 0;
  float fraction = 0.0f;
  float thickness = 0.0f;  // µg/cm²
};

// Refuses a charge that a projectile of atomic number ZP cannot have in the run (invalid input,
// named as `origin`: the option --best, or a keyword).
std::optional<Problem> checkBestCharge(int32_t ZP, int32_t charge, const std::string& origin = "--best");

// The best thickness for charge state Q: where its fraction is largest, the first such row on
// ties. Invalid input for a charge that checkBestCharge refuses or a run without rows.
Outcome<ChargeMaximum> bestThickness(const std::vector<ThicknessRow>& rows, int32_t ZP, int32_t charge,
                                     const std::string& origin = "--best");

// A charge state matters in a run when its fraction exceeds this somewhere (percent).
inline constexpr float kNoticeableFraction = 1.0f;

// Every charge state whose fraction exceeds 1 % at some thickness, with its maximum, from the
// highest charge down.
std::vector<ChargeMaximum> chargeStates(const std::vector<ThicknessRow>& rows, int32_t ZP);

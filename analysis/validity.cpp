/*
 * Turns the finished rows of a run into warning texts. The lowest energy over the rows drives the
 * velocity and energy-range checks, while the 28-electron check integrates the fraction rows
 * against the capture entries of the refreshes. Each check returns an empty string when it has
 * nothing to report, and the collector drops those. The texts put their first ": " right after the
 * headline, because the headline is later cut out at that mark.
 */
#include "analysis/validity.h"

#include <algorithm>
#include <cmath>

#include "case/strings.h"

namespace {

constexpr double kLightSpeed = 137.036;  // atomic units
constexpr double kAtomicMassMeV = 931.5;
constexpr double kAtomsPerMicrogramAndU = 6.02214e17;  // atoms in 1 µg of a substance of 1 u
constexpr double kSquareCentimetresPerUnit = 1e-20;    // cm² per unit of the reference entries
constexpr double kNFourOverNThree = 27.0 / 64.0;       // (3/4)³
constexpr size_t kFirst3Capture = 3;                   // MEC 3s, 3p, 3d: entries 4..6
constexpr size_t kRecOffset = 6;                       // REC 1s … 3d follow MEC 1s … 3d

// At zero energy the velocity is 0 and the ratio infinite, so the warning fires; a ratio of
// exactly 2 does not. Argon (18) at 1 MeV/u has v ≈ 6.35, giving 2.84 and a warning.
std::string zOverVWarning(int32_t ZP, double lowestEnergy) {
  const double zOverV = ZP / ionVelocity(lowestEnergy);
  if (!(zOverV > kLargestZOverV)) {
    return {};
  }
  return "ZP/v = " + fixedText(zOverV, 2) + " at " + fixedText(lowestEnergy, 3) +
         " MeV/u exceeds 2: capture into shells above n = 3, which the model leaves out, dominates there, "
         "and the computed charge states come out too high";
}

// The capture into n = 4 (cm²) of the reference entries of a refresh.
double nFourCapture(const RefreshRow& refresh) {
  double nThree = 0.0;
  // Zero-based indices 3 to 5 are MEC, and the same shells lie six further on, at 9 to 11, for
  // REC.
  for (size_t k = kFirst3Capture; k < kFirst3Capture + 3; ++k) {
    nThree += static_cast<double>(refresh.reference[k]) + static_cast<double>(refresh.reference[k + kRecOffset]);
  }
  return nThree * kNFourOverNThree * kSquareCentimetresPerUnit;
}

std::string electronLimitWarning(const ElectronLimitShift& shift) {
  if (!(shift.percentagePoints > kLargestLimitShift)) {
    return {};
  }
  const std::string shifted = fixedText(shift.percentagePoints, 1);
  return "the 28-electron limit moves the fractions by about " + shifted + " percentage points: up to " +
         fixedText(static_cast<double>(shift.largestFraction), 2) + " % of the ions carry 28 electrons (" +
         (shift.thickness > 0.0f ? "at " + shortestText(shift.thickness) + " µg/cm²" : "the incident ions") +
         "), and capture into n = 4, which the model leaves out, would take about " + shifted +
         " % of all ions beyond 28; the charge states come out too high by about as much";
}

std::string energyRangeWarning(double incidentEnergy, double lowestEnergy) {
  if (lowestEnergy >= kLowestTrustedEnergy && incidentEnergy <= kHighestTrustedEnergy) {
    return {};
  }
  // The incident energy is in range, so only the lowest energy can have failed the test above.
  if (incidentEnergy >= kLowestTrustedEnergy && incidentEnergy <= kHighestTrustedEnergy) {
    return "the energy falls to " + fixedText(lowestEnergy, 3) +
           " MeV/u in the target, below 1 MeV/u: the ion is slower than the target's electrons there, the models "
           "lose their footing, and the charge states of the thicknesses reached below it are not to be trusted";
  }
  // An incident energy above the range is named even if the ion also slows below 1 MeV/u.
  const double outside = incidentEnergy > kHighestTrustedEnergy ? incidentEnergy : lowestEnergy;
  return "the energy " + fixedText(outside, 3) +
         " MeV/u lies outside 1 to 1000 MeV/u: the model's charge states are to be trusted in that range only";
}

}  // namespace

double ionVelocity(double energy) {
  const double gamma = 1.0 + energy / kAtomicMassMeV;
  return kLightSpeed * std::sqrt(1.0 - 1.0 / (gamma * gamma));
}

ElectronLimitShift electronLimitShift(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                      const std::vector<RefreshRow>& refreshes) {
  ElectronLimitShift shift;
  // Besides giving a zero shift and so no warning, this protects the indexing of the refreshes in
  // the loop.
  if (refreshes.empty()) return shift;
  float thickness = 0.0f;
  float fraction = inputs.projectile.Z - inputs.projectile.charge == kMostElectrons ? 100.0f : 0.0f;
  shift.largestFraction = fraction;
  // This cursor only moves forward, so rows and refreshes must both come in ascending thickness. A
  // refresh inside a row's interval counts from the next interval on.
  size_t refresh = 0;
  double integral = 0.0;  // percent × atoms/cm² × cm²
  for (const ThicknessRow& row : rows) {
    while (refresh + 1 < refreshes.size() && refreshes[refresh + 1].thickness <= thickness) ++refresh;
    const float next = row.fractions.back();
    const TargetInputs& layer = inputs.layers[static_cast<size_t>(row.layer - 1)];
    const double atomsPerMicrogram = kAtomsPerMicrogramAndU / static_cast<double>(layer.mass);
    // From 10 to 20 percent over 10 µg/cm² of carbon (5.01e16 atoms/µg) with 1e-20 cm², this adds
    // 15 × 10 × 5.01e16 × 1e-20 ≈ 0.075 percentage points.
    integral += 0.5 * (static_cast<double>(fraction) + static_cast<double>(next)) *
                static_cast<double>(row.thickness - thickness) * atomsPerMicrogram * nFourCapture(refreshes[refresh]);
    // The strict comparison keeps the thinnest of equal maxima, and thickness 0 when no row
    // exceeds the incident fraction.
    if (next > shift.largestFraction) {
      shift.largestFraction = next;
      shift.thickness = row.thickness;
    }
    thickness = row.thickness;
    fraction = next;
  }
  shift.percentagePoints = std::min(integral, static_cast<double>(shift.largestFraction));
  return shift;
}

std::vector<std::string> validityWarnings(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                          const std::vector<RefreshRow>& refreshes) {
  const double incidentEnergy = static_cast<double>(inputs.projectile.energy);
  double lowestEnergy = incidentEnergy;
  for (const ThicknessRow& row : rows) {
    lowestEnergy = std::min(lowestEnergy, static_cast<double>(row.energy));
  }
  std::vector<std::string> warnings;
  // The loop variable is a copy because the elements of an initializer list are const and could
  // not be moved from.
  for (std::string warning : {zOverVWarning(inputs.projectile.Z, lowestEnergy),
                              electronLimitWarning(electronLimitShift(inputs, rows, refreshes)),
                              energyRangeWarning(incidentEnergy, lowestEnergy)}) {
    if (!warning.empty()) {
      warnings.push_back(std::move(warning));
    }
  }
  return warnings;
}

// Without a ": " the search gives npos and the whole text is returned.
std::string warningHeadline(const std::string& warning) { return warning.substr(0, warning.find(": ")); }

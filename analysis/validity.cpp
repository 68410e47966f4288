#include "analysis/validity.h"

#include <algorithm>
#include <cmath>

#include "case/strings.h"

namespace {

constexpr double kLightSpeed = 137.036;  // atomic units
constexpr double kAtomicMassMeV = 931.5;

std::string zOverVWarning(int32_t ZP, double lowestEnergy) {
  const double zOverV = ZP / ionVelocity(lowestEnergy);
  if (!(zOverV > kLargestZOverV)) {
    return {};
  }
  return "ZP/v = " + fixedText(zOverV, 2) + " at " + fixedText(lowestEnergy, 3) +
         " MeV/u exceeds 2: capture into shells above n = 3, which the model leaves out, dominates there, "
         "and the computed charge states come out too high";
}

std::string electronLimitWarning(const std::vector<ThicknessRow>& rows) {
  const ThicknessRow* largest = nullptr;
  for (const ThicknessRow& row : rows) {
    if (largest == nullptr || row.fractions.back() > largest->fractions.back()) {
      largest = &row;
    }
  }
  if (largest == nullptr || !(largest->fractions.back() > kLimitFraction)) {
    return {};
  }
  return fixedText(static_cast<double>(largest->fractions.back()), 2) + " % of the ions carry 28 electrons at " +
         shortestText(largest->thickness) +
         " µg/cm²: the model holds at most 28, so the ions that would take more are missing and the "
         "charge states come out too high";
}

std::string energyRangeWarning(double incidentEnergy, double lowestEnergy) {
  if (lowestEnergy >= kLowestTrustedEnergy && incidentEnergy <= kHighestTrustedEnergy) {
    return {};
  }
  if (incidentEnergy >= kLowestTrustedEnergy && incidentEnergy <= kHighestTrustedEnergy) {
    return "the energy falls to " + fixedText(lowestEnergy, 3) +
           " MeV/u in the target, below 1 MeV/u, where the ion is slower than the target's electrons and the "
           "models lose their footing: the charge states of the thicknesses reached below it are not to be trusted";
  }
  const double outside = incidentEnergy > kHighestTrustedEnergy ? incidentEnergy : lowestEnergy;
  return "the energy " + fixedText(outside, 3) +
         " MeV/u lies outside 1 to 1000 MeV/u, the range over which the model's charge states are to be trusted";
}

}  // namespace

double ionVelocity(double energy) {
  const double gamma = 1.0 + energy / kAtomicMassMeV;
  return kLightSpeed * std::sqrt(1.0 - 1.0 / (gamma * gamma));
}

std::vector<std::string> validityWarnings(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows) {
  const double incidentEnergy = static_cast<double>(inputs.projectile.energy);
  double lowestEnergy = incidentEnergy;
  for (const ThicknessRow& row : rows) {
    lowestEnergy = std::min(lowestEnergy, static_cast<double>(row.energy));
  }
  std::vector<std::string> warnings;
  for (std::string warning : {zOverVWarning(inputs.projectile.Z, lowestEnergy), electronLimitWarning(rows),
                              energyRangeWarning(incidentEnergy, lowestEnergy)}) {
    if (!warning.empty()) {
      warnings.push_back(std::move(warning));
    }
  }
  return warnings;
}

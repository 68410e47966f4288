/*
 * Sets fitted equilibrium charges beside a run's own answer. The last layer and the exit energy
 * select what the fits are evaluated for, and the band they span goes into an EmpiricalComparison.
 * The warning is a second step that takes this comparison with the model's mean charge, and it
 * stays empty when there is no band.
 */
#include "analysis/empirical_comparison.h"

#include <cmath>

#include "case/elements.h"
#include "case/strings.h"

// Compares the rounded texts, not the numbers, so a band from 34.361 to 34.364 reads "34.36" and
// not "34.36 to 34.36".
std::string bandText(const ChargeBand& band) {
  const std::string lowest = fixedText(band.lowest, 2), highest = fixedText(band.highest, 2);
  return lowest == highest ? lowest : lowest + " to " + highest;
}

namespace {

// The atomic number the fits take for the layer the ions leave: the element's, or for a compound
// the mean of its elements' weighted by their atom fractions, to the nearest whole number.
int32_t fittedTargetZ(const TargetInputs& layer) {
  // Water, two thirds hydrogen and one third oxygen, gives 2/3 · 1 + 1/3 · 8 = 3.33, hence 3.
  // Nothing divides by the total, so the atom fractions have to add up to 1.
  double meanZ = 0.0;
  for (const TargetElement& element : layer.elements) {
    meanZ += static_cast<double>(element.atomFraction) * element.Z;
  }
  return static_cast<int32_t>(std::lround(meanZ));
}

// A gas target: one given with its pressure, or an element that is a gas at room temperature.
bool gasTarget(const TargetInputs& layer) {
  if (layer.pressure) return true;
  // A compound without a pressure counts as solid, because only a single element is looked up.
  if (layer.elements.size() != 1) return false;
  const Element* element = elementByZ(layer.elements.front().Z);
  return element != nullptr && gaseousAtRoomTemperature(*element);
}

}  // namespace

EmpiricalComparison empiricalComparison(const CaseInputs& inputs, float exitEnergy) {
  EmpiricalComparison comparison;
  comparison.energy = static_cast<double>(exitEnergy);
  const TargetInputs& exitLayer = inputs.layers.back();
  comparison.phase = gasTarget(exitLayer) ? TargetPhase::gas : TargetPhase::solid;
  comparison.charges =
      empiricalCharges({inputs.projectile.Z, fittedTargetZ(exitLayer), comparison.energy, comparison.phase});
  return comparison;
}

std::string empiricalBandWarning(double modelMean, int32_t incidentCharge, bool equilibriumReached,
                                 const EmpiricalComparison& comparison, bool modelWarned) {
  const std::optional<ChargeBand>& band = comparison.charges.band;
  if (!band) return {};
  const double incident = incidentCharge;
  const double above = modelMean - band->highest;
  const double below = band->lowest - modelMean;
  // With a band of 34.36 to 34.83 and a model mean of 35.50, above is 0.67. Short of equilibrium,
  // ions that entered at 30 have climbed through the band and are warned about, while ions that
  // entered at 36 are still coming down and may yet reach it.
  const bool farAbove = above > kLargestBandDistance && (equilibriumReached || incident < modelMean);
  const bool farBelow = below > kLargestBandDistance && (equilibriumReached || incident > modelMean);
  if (!farAbove && !farBelow) return {};
  const std::string trust =
      modelWarned ? "trust the empirical formulas here: the model leaves out what the warnings before this one name"
                  : "trust the model here: its subshell rates hold for fast ions with few electrons, where the "
                    "formulas, fitted to the mean charges of all ions, scatter by more";
  const std::string what = equilibriumReached ? "the model's equilibrium mean charge " + fixedText(modelMean, 2)
                                              : "the model's mean charge after the target " + fixedText(modelMean, 2) +
                                                    " (still on its way to equilibrium)";
  return what + " lies " + fixedText(farAbove ? above : below, 2) + (farAbove ? " above" : " below") +
         " the empirical band " + bandText(*band) + " at " + fixedText(comparison.energy, 3) + " MeV/u: " + trust;
}

/*
 * Computes the cross-section set for an element or a compound, then scales it with the decay rates
 * into rate constants; both must be current before the conversion.
 */
#include "driver/physics_records.h"

#include "crosssections/cross_sections.h"

void computeTargetCrossSections(float energy, const CalculationInputs& inputs, PhysicsRecords& physics,
                                ModelReports& reports) {
  if (inputs.targetComponents.empty()) {
    computeCrossSections(energy, physics.collision, physics.subshells, physics.crossSections, reports);
  } else {
    computeCompoundCrossSections(energy, inputs.targetComponents, physics.collision, physics.subshells,
                                 physics.crossSections, reports);
  }
}

void convertToRateConstants(const CalculationInputs& inputs, PhysicsRecords& physics) {
  // 6.023·10²³ atoms per mole × 10⁻⁶ g per µg × 10⁻²⁰ cm² gives 0.006023; a target mass of 12
  // makes dens about 0.000502.
  const float dens = 0.006023f / inputs.targetMass;
  scaleRateConstants(dens, physics.crossSections, physics.decay, physics.rates);
}

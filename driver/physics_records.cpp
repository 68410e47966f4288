/*
 * Derives the density factor from the target mass and applies it through scaleRateConstants.
 */
#include "driver/physics_records.h"

void convertToRateConstants(const CalculationInputs& inputs, PhysicsRecords& physics) {
  const float dens = 0.006023f / inputs.targetMass;
  scaleRateConstants(dens, physics.crossSections, physics.decay, physics.rates);
}

/*
 * Gathers a parameter record and the factors of a cross-section set into the one input structure
 * that the stopping code reads.
 */
#include "input/calculation_inputs.h"

CalculationInputs calculationInputs(const RunParameters& params, const CrossSectionSet& set) {
  CalculationInputs in;
  in.projectileCharge = params.projectileCharge;
  in.projectileZ = params.projectileZ;
  in.projectileMass = params.projectileMass;
  in.energy = params.energy;
  in.targetZ = params.targetZ;
  in.targetMass = params.targetMass;
  in.targetDensity = params.targetDensity;
  // A record value of 0.5 becomes 500, in the unit minStep and maxStep already have.
  in.maxThickness = params.maxThickness * 1000.0f;
  in.minStep = params.minStep;
  in.maxStep = params.maxStep;
  in.erel = params.erel;
  in.erabs = params.erabs;
  // With a zero flag the list stays empty, so followed() is false and setupStopping leaves k at 0,
  // which keeps the energy constant.
  if (params.stoppingCorrection != 0) in.stopping.points = {{params.E1, params.S1}, {params.E2, params.S2}};
  in.userFactor = set.userFactor;
  return in;
}

#pragma once
// The physics records of one run that the driver owns and hands to the models: the collision
// the cross-section models read, the electron groups they leave behind, the cross-section set,
// the neutral atom's occupations, the unscaled decay rates and the rate constants.
#include "input/calculation_inputs.h"
#include "ionization/collision.h"
#include "ionization/model_reports.h"
#include "ionization/subshell_parameters.h"
#include "kinetics/cross_section_set.h"
#include "kinetics/rate_constants.h"

struct PhysicsRecords {
  Collision collision;
  SubshellParameters subshells;
  CrossSectionSet crossSections;
  NeutralOccupations atom;
  DecayRates decay;
  RateConstants rates;
};

// Computes the cross-section set at `energy` for the inputs' target: its one element, or the sum
// over its components.
void computeTargetCrossSections(float energy, const CalculationInputs& inputs, PhysicsRecords& physics,
                                ModelReports& reports);

// Converts the freshly computed cross sections and the decay rates into rate constants per
// µg/cm² with the density factor 0.006023/AT (10⁻²⁰ cm² per atom → probability per µg/cm²).
void convertToRateConstants(const CalculationInputs& inputs, PhysicsRecords& physics);

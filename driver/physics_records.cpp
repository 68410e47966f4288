#include "driver/physics_records.h"

void convertToRateConstants(const RunParameters& params, PhysicsRecords& physics) {
  const float dens = 0.006023f / params.targetMass;
  scaleRateConstants(dens, physics.crossSections, physics.decay, physics.rates);
}

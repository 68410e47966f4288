#pragma once
// What every case that resolves must hold, for the fuzz harnesses of the case file and the
// options: the values lie in the ranges the resolution accepts.
#include "case/case.h"

inline bool inAcceptedRanges(const CaseInputs& inputs) {
  bool inRanges = inputs.projectile.energy >= 0.01f && inputs.projectile.energy <= kHighestEnergy &&
                  inputs.projectile.mass >= kLowestMass && inputs.projectile.mass <= kHighestMass &&
                  inputs.minStep > 0.0f && inputs.minStep <= inputs.maxStep && inputs.erel <= kHighestCaseRelative &&
                  inputs.erabs >= 0.0f && inputs.erabs <= kHighestCaseAbsolute && !inputs.layers.empty();
  for (const TargetInputs& layer : inputs.layers) {
    inRanges = inRanges && layer.thickness > 0.0f && layer.thickness <= kHighestThickness &&
               layer.thickness * 1000.0f >= inputs.minStep;
  }
  return inRanges;
}

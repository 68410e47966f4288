#pragma once
// The resolved target of one element in one layer, as a case names it by its element.
#include "case/case.h"
#include "case/elements.h"

inline TargetInputs elementTarget(int32_t Z, float mass, float density, float thickness) {
  TargetInputs target;
  target.name = elementByZ(Z)->symbol;
  target.elements = {{Z, 1.0f, 1.0}};
  target.mass = mass;
  target.density = density;
  target.thickness = thickness;
  return target;
}

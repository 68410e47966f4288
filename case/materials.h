#pragma once
// Materials users send beams through, by name: their composition (a formula, or mass fractions
// where the material is a mixture), density and phase, with the source of the composition.
#include <string_view>
#include <vector>

#include "case/composition.h"

enum class Phase { kSolid, kLiquid, kGas };

struct Material {
  const char* name;     // as `material = "…"` and --target take it, in any letter case
  const char* aliases;  // further names, separated by ", "; may be empty
  const char* formula;  // empty for a mixture given by mass fractions
  std::vector<MassFraction> massFractions;  // a mixture's, when there is no formula
  double density;       // g/cm³ of the solid or liquid; 0 for a gas, whose density comes from its pressure
  Phase phase;
  const char* source;   // of the composition and the density
};

// Every material, in the order `korvel materials` lists them.
const std::vector<Material>& materials();

// The material of a name or alias in any letter case, or nullptr.
const Material* materialNamed(std::string_view name);

// The composition of a material (its formula's or its mass fractions').
Composition materialComposition(const Material& material);

// "solid", "liquid", "gas".
const char* phaseName(Phase phase);

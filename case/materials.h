#pragma once
// Materials users send beams through, by name: their composition (a formula, or mass fractions
// where the material is a mixture), density and phase, with the source of the composition.
#include <string>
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

// The density of a material at pressure p (Pa) and temperature T (K): a gas's by the ideal-gas
// law from its molecule's mass, a solid's or liquid's as the table gives it.
double materialDensity(const Material& material, double p, double T);

// A material's further names, one each.
std::vector<std::string_view> materialAliases(const Material& material);

// The density as the table lists it, g/cm³: a gas's at 1 atm and 20 °C.
double listedDensity(const Material& material);

// The table as `korvel materials` prints it: a header line, then per material its name, formula
// (or elements by mass), density in g/cm³ (a gas's at 1 atm and 20 °C), phase, other names and
// source.
std::string materialsListing();

// "solid", "liquid", "gas".
const char* phaseName(Phase phase);

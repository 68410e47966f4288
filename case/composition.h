#pragma once
// What a target is made of: its elements with their shares of the atoms and of the mass, from an
// element, a chemical formula ("C10H8O4", "Al2O3", "Ca(OH)2", "Ar0.9C0.1H0.4" for a mixture per
// mean molecule) or mass fractions ({Co = 0.425, Cr = 0.20, …}).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case/elements.h"
#include "case/problem.h"

struct Constituent {
  const Element* element;
  double atomFraction;  // of the target's atoms
  double massFraction;  // of the target's mass
  double mass;          // u: the element's default target mass
};

struct Composition {
  std::vector<Constituent> constituents;  // in the order first named
  double meanAtomicMass = 0.0;            // Σ xᵢ Aᵢ, u
  // Mass of one formula unit (u, so g/mol): a gas's molecule. None for mass fractions.
  std::optional<double> formulaMass;
};

// The density (g/cm³) of an ideal gas of molecules of molar mass M (g/mol) at pressure p (Pa)
// and temperature T (K).
double idealGasDensity(double p, double M, double T);

// The tolerance on the sum of mass fractions.
inline constexpr double kMassFractionTolerance = 1.0e-3;

// The composition of one element of mass `mass` (u): atom and mass fraction 1.
Composition elementComposition(const Element& element, double mass);

// The composition of a formula: element symbols in their letter case, each followed by an
// optional count (a whole or a decimal number), groups in parentheses with a count. Invalid
// input (at `where`) for an unknown symbol, a count that is not positive or a text that is no
// formula.
Outcome<Composition> formulaComposition(std::string_view formula, const std::string& where);

// The composition of mass fractions by element symbol, as given; invalid input (at the origin of
// the fraction or at `where`) for an unknown or repeated element, a fraction not above 0, or
// fractions whose sum differs from 1 by more than kMassFractionTolerance (they are then divided
// by their sum).
struct MassFraction {
  std::string symbol;
  double fraction;
  std::string origin;
};
Outcome<Composition> massFractionComposition(const std::vector<MassFraction>& fractions, const std::string& where);


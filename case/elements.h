#pragma once
// The chemical elements hydrogen to uranium: what a case file needs to turn a symbol into an
// atomic number and to propose masses and densities.
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int32_t kHeaviestElement = 92;

struct Element {
  int32_t Z;
  const char* symbol;
  const char* name;
  // Standard atomic weight of the natural isotopic mixture (u); none for the elements without a
  // stable isotope and a characteristic terrestrial composition (Tc, Pm, Po … Ac).
  std::optional<double> standardAtomicWeight;
  // The most abundant isotope, or for an element without a stable isotope the long-lived one
  // that the bracketed conventional mass number names: its mass number and atomic mass (u).
  int32_t isotopeMassNumber;
  double isotopeMass;
  // Density of the usual condensed form at room temperature (g/cm³); none for the gases and for
  // the elements of which no bulk sample has been made (At, Fr).
  std::optional<double> density;
  // The form that density belongs to where more than one is common ("graphite", "liquid" …).
  const char* densityForm;
};

// The element of atomic number Z, or nullptr outside 1..92.
const Element* elementByZ(int32_t Z);

// The element of a symbol in any letter case ("kr", "KR", "Kr"), or nullptr.
const Element* elementBySymbol(std::string_view symbol);

// The mass a target of this element is given by default: its standard atomic weight, or the
// isotope mass where it has none.
double defaultTargetMass(const Element& element);

// Whether the element is a gas at room temperature (H, He, N, O, F, Ne, Cl, Ar, Kr, Xe, Rn): the
// targets for which the gas-target fits of the equilibrium charge are made.
bool gaseousAtRoomTemperature(const Element& element);

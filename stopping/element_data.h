#pragma once
// The target-element constants of the stopping model, Z = 1..92.
#include <array>

struct ElementData {
  int Z;
  const char* symbol;
  double A;       // standard atomic weight, u
  double I;       // mean excitation energy, eV
  double Cbar;    // Sternheimer's C̄ = −C of the density effect
  double x0, x1;  // log10(βγ) bounds of the density effect's middle branch
  double a, m;    // coefficient and power of the middle branch
  double delta0;  // density effect at x0 (conductors)
  // ICRU 49 proton stopping coefficients A2..A5 (T in keV, S in eV/(10¹⁵ atoms/cm²)).
  std::array<double, 4> proton;
};

// The record of element Z; the caller checks 1 <= Z <= 92.
const ElementData& elementData(int Z);

#pragma once
// Plane-wave Born ionization of one electron group: the hydrogenic bound-to-continuum density
// in reduced variables (W energy transfer, Q squared momentum transfer, both in units of Z²),
// the target's screening and antiscreening factor, and the integral over momentum transfer.
#include <array>
#include <cstdint>
#include <span>

#include "ionization/collision.h"
#include "ionization/subshell_parameters.h"
#include "text/console.h"

// The parameters of one electron group at the current projectile velocity.
struct IonizationGroup {
  ElectronGroup kind = kGroup1s;  // selects the density: 2s and 2p differ, 3s,p and 3d share one
  int32_t n = 1;                  // principal number, 1..3
  float Z = 1.0f;                 // effective charge
  float eta = 0.0f;               // v²/Z²
  float A = 0.0f;                 // target screening, 1.277·ZT^(2/3)/Z²
  float B = 0.0f;                 // antiscreening, (v² − u²)/v² above the orbital velocity u = Z/n
  float ZT = 0.0f;                // target atomic number
};

// Ejected-electron energies (eV) of the energy integral; the first 39 are also the momentum
// points, in thousandths of the search range, of the momentum-transfer integral.
inline constexpr int32_t kElectronEnergies = 73;
inline constexpr int32_t kMomentumPoints = 39;
extern const std::array<float, kElectronEnergies> electronEnergyGrid;

// Σ (X[i+1] − X[i])·(Y[i] + Y[i+1])/2 over the first N points; 0 when N ≤ 1.
float trapezoid(const float* Y, const float* X, int32_t N);

// (Q/(Q + A))² + B·(1 − (A/(A + Q))²)/ZT: the target nucleus screened by its electrons plus
// the target electrons ionizing on their own.
float screeningFactor(float A, float B, float ZT, float Q);

// The exponential factor Φ of the continuum (bound-like below K = 0) and the threshold
// factor R of a shell n at ejected momentum squared K and momentum transfer Q.
struct ContinuumFactors {
  float phi;
  float R;
};
ContinuumFactors continuumFactors(int32_t n, float K, float Q);

// The group's ionization density at energy transfer W and momentum transfer Q.
float ionizationIntegrand(const IonizationGroup& group, float W, float Q);

// Q′ = 2^m·Qmin, m ≥ 1, at the first doubling where the density at W has fallen below 0.5 %
// of its value F0 at Qmin (100·F/F0 rounded to an integer is 0); Qmin itself when F0 ≤ 0.
float momentumRange(const IonizationGroup& group, float W, float Qmin);

// Writes the group's console line, then D[j] = ∫ ionizationIntegrand(group, W[j], Q) dQ from
// Qmin = W²/(4η) over the range where the density exceeds 0.5 % of its value at Qmin.
void subshellIonization(const IonizationGroup& group, std::span<const float> W, std::span<float> D,
                        Console& console);

// Effective charges and scaled binding energies θ of the five groups of a projectile of atomic
// number ZP with the mean populations `mean`.
SubshellParameters subshellParameters(float ZP, const MeanPopulations& mean);

// The five groups at the collision's energy and populations, with their effective charges and
// scaled binding energies left in `subshells`.
std::array<IonizationGroup, kElectronGroups> ionizationGroups(const Collision& collision,
                                                              SubshellParameters& subshells);

// Total binding energy (eV) of a configuration with the group occupations a (1s), b (2s),
// c (2p), d (3s,p) and e (3d) around a nucleus of charge ZP, with Slater-type screening.
float configurationEnergy(float ZP, float a, float b, float c, float d, float e);

// Number of electron-energy points needed for a largest energy transfer Tmax (eV): the grid
// runs to the first of its round bounds that is at least Tmax, or to its end.
int32_t energyPointCount(float Tmax);

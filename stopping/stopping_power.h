#pragma once
// Stopping powers of a heavy ion (Z 1..92) in an element or a compound of elements (Z 1..92),
// E = 0.01..1000 MeV/u. S is the stopping power of the whole ion in MeV/(mg/cm²); the energy
// per u then falls by S/A MeV/u per mg/cm² (A the ion's mass in u). Electronic stopping: the
// scaled ICRU 49 proton stopping at low energy, the relativistic Bethe formula with shell,
// Barkas, Lindhard–Sørensen and density-effect terms at high energy, a smooth blend between.
// Nuclear stopping: the ZBL universal formula. Compounds: Bragg's additivity by mass fraction.
#include <optional>
#include <vector>

#include "stopping/element_data.h"

inline constexpr double kLowestStoppingEnergy = 0.01;    // MeV/u
inline constexpr double kHighestStoppingEnergy = 1000.0;  // MeV/u

// The ion's charge in the Bethe branch: Pierce–Blann (default), Hubert–Bimbot–Gauvin, or bare.
enum class EffectiveCharge { kPierceBlann, kHubert, kBare };

struct StoppingOptions {
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
  bool graphiteIcru90 = false;  // carbon with I = 81 eV (ICRU Report 90) instead of 78 eV
};

struct Ion {
  int Z = 0;       // atomic number, 1..92
  double A = 0.0;  // mass, u
};

// One element of a target and its mass fraction (the fractions are normalised to their sum,
// so mass parts serve as well).
struct TargetComponent {
  int Z = 0;
  double massFraction = 0.0;
};

// Stopping power of the whole ion, MeV/(mg/cm²).
struct StoppingPower {
  double electronic = 0.0;
  double nuclear = 0.0;
  double total() const { return electronic + nuclear; }
};

// An ion in a target, checked once: the elements with their normalised mass fractions.
struct WeightedElement {
  ElementData element;
  double weight = 0.0;
};
struct StoppingCase {
  Ion ion;
  std::vector<WeightedElement> target;
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
};

// The case of `ion` in the target; none when an atomic number lies outside 1..92, the mass is
// not positive and finite, the target is empty or a mass fraction is not positive and finite.
std::optional<StoppingCase> stoppingCase(const Ion& ion, const std::vector<TargetComponent>& target,
                                         const StoppingOptions& options = {});

// Stopping power at E MeV/u (Bragg's rule over the target's elements); none outside
// kLowestStoppingEnergy..kHighestStoppingEnergy.
std::optional<StoppingPower> stoppingPower(const StoppingCase& stoppingCase, double E);

// The same for one target element, checked on every call.
std::optional<StoppingPower> stoppingPower(const Ion& ion, int targetZ, double E, const StoppingOptions& options = {});

// Energy loss per u, MeV/u per mg/cm², of an ion of A u with the stopping power S MeV/(mg/cm²).
constexpr double energyLossPerU(double S, double A) { return S / A; }

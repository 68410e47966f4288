#pragma once
// Empirical equilibrium charge states of a fast ion in a solid or a gas: the fitted formulas
// against which a computed charge-state distribution is commonly judged.
//
// Each formula is a fit to measured equilibrium charge-state distributions. It gives the mean
// charge q̄, clamped to 0..Z1 as its authors do, and, where its paper gives one, the width d
// (the standard deviation of the distribution over the charge states). A formula is applied
// only inside its validity domain: the class of target it was fitted to, the projectiles, the
// targets and the energies.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class TargetPhase { solid, gas };

// A projectile Z1 at an energy per atomic mass unit in a target Z2. The velocity, all that the
// formulas take of the energy, depends on the energy per mass unit alone.
struct ChargeSystem {
  int32_t Z1;
  int32_t Z2;
  double energy;  // MeV/u
  TargetPhase phase;
};

// The targets a formula was fitted to: any solid, any gas, or carbon foils only.
enum class TargetClass { solid, gas, carbon };

// Energies (MeV/u) above `lowest` and up to `highest` (which may be infinite).
struct EnergyRange {
  double lowest;
  double highest;
};

struct ValidityDomain {
  TargetClass targets;
  int32_t lowestZ1, highestZ1;
  int32_t lowestZ2, highestZ2;
  // The energy range for a projectile and a target: for some formulas it depends on both.
  EnergyRange (*energies)(int32_t Z1, int32_t Z2);
};

struct EquilibriumCharge {
  double mean;                  // q̄, within 0..Z1
  std::optional<double> width;  // d, where the formula's paper gives one
};

struct EquilibriumFormula {
  std::string_view name;
  std::string_view source;  // the paper of the fit
  ValidityDomain domain;
  // The formula itself, wherever the system lies: `applies` tells whether it should be used.
  EquilibriumCharge (*evaluate)(const ChargeSystem& system);
};

// Every formula carried, in a fixed order.
std::span<const EquilibriumFormula> equilibriumFormulas();

// Whether the system lies inside the formula's validity domain (never for a non-finite energy).
bool applies(const EquilibriumFormula& formula, const ChargeSystem& system);

struct ChargeEstimate {
  std::string_view name;
  std::string_view source;
  double meanCharge;
  std::optional<double> width;
};

// The spread of the applicable formulas' mean charges.
struct ChargeBand {
  double lowest;
  double highest;
};

struct EmpiricalCharges {
  std::vector<ChargeEstimate> estimates;  // the applicable formulas, in the order of equilibriumFormulas()
  std::optional<ChargeBand> band;         // none when no formula applies
};

// The estimates of every formula that applies to the system, and their band.
EmpiricalCharges empiricalCharges(const ChargeSystem& system);

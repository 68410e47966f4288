#include "empirical/equilibrium_charge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kAtomicMassUnitMeV = 931.494;  // m_u c²
constexpr double kLightSpeed = 137.036;         // c in atomic units: v/v0 = 137.036·β
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// β of an ion of the kinetic energy per mass unit (MeV/u): γ = 1 + E/(m_u c²).
double beta(double energy) {
  const double gamma = 1.0 + energy / kAtomicMassUnitMeV;
  return std::sqrt(1.0 - 1.0 / (gamma * gamma));
}

// The energy (MeV/u) at which the ion moves at v/v0 = velocity; infinite at or above c.
double energyAtVelocity(double velocity) {
  const double b = velocity / kLightSpeed;
  if (!(b < 1.0)) {
    return kInfinity;
  }
  return kAtomicMassUnitMeV * (1.0 / std::sqrt(1.0 - b * b) - 1.0);
}

double clampedToZ1(double charge, int32_t Z1) { return std::clamp(charge, 0.0, static_cast<double>(Z1)); }

// --- Schiwietz and Grande -------------------------------------------------------------------
// G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods Phys. Res. B 175-177 (2001) 125: fits of
// the equilibrium mean charge to measurements for projectiles from H to U in solids and gases,
// both in the projectile velocity scaled by the Thomas-Fermi-like factor Z1^0.52,
// s = (v/v0)·Z1^-0.52, and a target factor Z2^(a - b·s).
//
// The target factor falls with velocity: past s = 1/(b·ln Z2) it makes faster ions less
// charged, which no measurement shows (the mean charge there has long reached Z1, and the fit
// no longer follows data). The formulas are applied only up to that turning velocity.

constexpr std::string_view kSchiwietzGrande2001 = "G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods B 175-177 (2001) 125";

double scaledVelocity(double energy, int32_t Z1) {
  return kLightSpeed * beta(energy) * std::pow(static_cast<double>(Z1), -0.52);
}

// The energy at which the target factor Z2^(-b·s) turns the scaled velocity down.
double turningEnergy(int32_t Z1, int32_t Z2, double b) {
  const double logZ2 = std::log(static_cast<double>(Z2));
  if (!(logZ2 > 0.0)) {
    return kInfinity;  // hydrogen: no target factor
  }
  return energyAtVelocity(std::pow(static_cast<double>(Z1), 0.52) / (b * logZ2));
}

// Solids: x = [s·Z2^(-0.019 s)/1.68]^(1 + 1.8/Z1),
// q̄ = Z1 (12x + x⁴) / (0.07/x + 6 + 0.3 x^0.5 + 10.37x + x⁴).
constexpr double kSolidTargetSlope = 0.019;

EquilibriumCharge schiwietzGrandeSolid(const ChargeSystem& system) {
  const double Z1 = system.Z1;
  const double s = scaledVelocity(system.energy, system.Z1);
  const double reduced = s * std::pow(static_cast<double>(system.Z2), -kSolidTargetSlope * s) / 1.68;
  const double x = std::pow(reduced, 1.0 + 1.8 / Z1);
  const double x4 = x * x * x * x;
  const double q = Z1 * (12.0 * x + x4) / (0.07 / x + 6.0 + 0.3 * std::sqrt(x) + 10.37 * x + x4);
  return {clampedToZ1(q, system.Z1), std::nullopt};
}

EnergyRange schiwietzGrandeSolidEnergies(int32_t Z1, int32_t Z2) {
  return {0.0, turningEnergy(Z1, Z2, kSolidTargetSlope)};
}

// Gases: x = [s·Z2^(0.03 - 0.017 s)]^(1 + 0.4/Z1),
// q̄ = Z1 (376x + x⁶) / (1428 - 1206 x^0.5 + 690x + x⁶).
constexpr double kGasTargetSlope = 0.017;

EquilibriumCharge schiwietzGrandeGas(const ChargeSystem& system) {
  const double Z1 = system.Z1;
  const double s = scaledVelocity(system.energy, system.Z1);
  const double reduced = s * std::pow(static_cast<double>(system.Z2), 0.03 - kGasTargetSlope * s);
  const double x = std::pow(reduced, 1.0 + 0.4 / Z1);
  const double x2 = x * x;
  const double x6 = x2 * x2 * x2;
  const double q = Z1 * (376.0 * x + x6) / (1428.0 - 1206.0 * std::sqrt(x) + 690.0 * x + x6);
  return {clampedToZ1(q, system.Z1), std::nullopt};
}

EnergyRange schiwietzGrandeGasEnergies(int32_t Z1, int32_t Z2) {
  return {0.0, turningEnergy(Z1, Z2, kGasTargetSlope)};
}

// --- Baron ----------------------------------------------------------------------------------
// E. Baron et al., Nucl. Instrum. Methods Phys. Res. A 328 (1993) 177: equilibrium charge
// states behind carbon foils, in the exponential form in β/Z1^0.447,
// q̄ = Z1 [1 - exp(-83.275 β / Z1^0.447)], lowered for the heaviest ions (Z1 > 54) by the
// factor 1 - exp(-12.905 + 0.2124 Z1 - 0.00122 Z1²); the width of the Gaussian distribution
// about it is d = 0.5 [q̄ (1 - (q̄/Z1)^1.67)]^(1/2), vanishing for bare ions.

constexpr std::string_view kBaron1993 = "E. Baron et al., Nucl. Instrum. Methods A 328 (1993) 177";

EquilibriumCharge baronCarbon(const ChargeSystem& system) {
  const double Z1 = system.Z1;
  double q = Z1 * (1.0 - std::exp(-83.275 * beta(system.energy) / std::pow(Z1, 0.447)));
  if (system.Z1 > 54) {
    q *= 1.0 - std::exp(-12.905 + 0.2124 * Z1 - 0.00122 * Z1 * Z1);
  }
  q = clampedToZ1(q, system.Z1);
  const double width = 0.5 * std::sqrt(q * (1.0 - std::pow(q / Z1, 1.67)));
  return {q, width};
}

EnergyRange anyEnergy(int32_t, int32_t) { return {0.0, kInfinity}; }

const std::array<EquilibriumFormula, 3> kFormulas = {{
    {"Schiwietz-Grande 2001, solids", kSchiwietzGrande2001,
     {TargetClass::solid, 1, 92, 1, 92, schiwietzGrandeSolidEnergies}, schiwietzGrandeSolid},
    {"Schiwietz-Grande 2001, gases", kSchiwietzGrande2001,
     {TargetClass::gas, 1, 92, 1, 92, schiwietzGrandeGasEnergies}, schiwietzGrandeGas},
    {"Baron 1993, carbon foils", kBaron1993, {TargetClass::carbon, 1, 92, 6, 6, anyEnergy}, baronCarbon},
}};

bool targetFits(TargetClass targets, const ChargeSystem& system) {
  switch (targets) {
    case TargetClass::solid:
      return system.phase == TargetPhase::solid;
    case TargetClass::gas:
      return system.phase == TargetPhase::gas;
    case TargetClass::carbon:
      return system.phase == TargetPhase::solid && system.Z2 == 6;
  }
  return false;
}

}  // namespace

std::span<const EquilibriumFormula> equilibriumFormulas() { return kFormulas; }

bool applies(const EquilibriumFormula& formula, const ChargeSystem& system) {
  const ValidityDomain& domain = formula.domain;
  if (!targetFits(domain.targets, system) || system.Z1 < domain.lowestZ1 || system.Z1 > domain.highestZ1 ||
      system.Z2 < domain.lowestZ2 || system.Z2 > domain.highestZ2 || !std::isfinite(system.energy)) {
    return false;
  }
  const EnergyRange energies = domain.energies(system.Z1, system.Z2);
  return system.energy > energies.lowest && system.energy <= energies.highest;
}

EmpiricalCharges empiricalCharges(const ChargeSystem& system) {
  EmpiricalCharges charges;
  for (const EquilibriumFormula& formula : kFormulas) {
    if (!applies(formula, system)) {
      continue;
    }
    const EquilibriumCharge charge = formula.evaluate(system);
    charges.estimates.push_back({formula.name, formula.source, charge.mean, charge.width});
    const double q = charge.mean;
    charges.band = charges.band ? ChargeBand{std::min(charges.band->lowest, q), std::max(charges.band->highest, q)}
                                : ChargeBand{q, q};
  }
  return charges;
}

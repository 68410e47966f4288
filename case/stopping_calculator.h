#pragma once
// The stopping calculator (`korvel stopping`, and the Python module's stopping()): the built-in
// model's electronic and nuclear stopping, CSDA range and, through a thickness, the energy after
// it, for an ion in a target element at one or more energies.
#include <optional>
#include <string>
#include <vector>

#include "case/elements.h"
#include "case/problem.h"
#include "stopping/energy_loss.h"

struct StoppingQuery {
  std::string projectile;                // element symbol (any letter case) or atomic number
  std::optional<double> projectileMass;  // u; default: the mass of the most abundant isotope
  std::string target;                    // element symbol or atomic number
  std::vector<double> energies;          // MeV/u
  std::optional<double> thickness;       // mg/cm²
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
};

struct StoppingAtEnergy {
  double energy = 0.0;     // MeV/u
  StoppingPower stopping;  // of the whole ion, MeV/(mg/cm²)
  double range = 0.0;      // CSDA, mg/cm²
  std::optional<Transmission> after;  // with a thickness: the energy after it, or stopped
};

struct StoppingAnswers {
  const Element* projectile = nullptr;
  double projectileMass = 0.0;  // u
  const Element* target = nullptr;
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
  std::optional<double> thickness;  // mg/cm²
  std::vector<StoppingAtEnergy> rows;  // in the order of the energies
};

// The answers, or the first problem, named by the query's keywords (projectile, target, energy,
// projectile_mass, thickness): an unknown element or no energy is invalid input, as is a
// negative thickness; a mass that is not positive or an energy outside 0.01..1000 MeV/u is
// refused by the model.
Outcome<StoppingAnswers> calculateStopping(const StoppingQuery& query);

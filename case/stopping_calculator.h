#pragma once
// The stopping calculator (`korvel stopping`, and the Python module's stopping()): the built-in
// model's electronic and nuclear stopping, CSDA range and, through a thickness, the energy after
// it, for an ion in a target element or compound at one or more energies.
#include <optional>
#include <string>
#include <vector>

#include "case/elements.h"
#include "case/problem.h"
#include "stopping/energy_loss.h"

// An element of the target by symbol (any letter case) or atomic number, and its mass fraction
// (the fractions are normalised to their sum).
struct TargetPart {
  std::string element;
  double massFraction = 1.0;
};

struct StoppingQuery {
  std::string projectile;                // element symbol (any letter case) or atomic number
  std::optional<double> projectileMass;  // u; default: the mass of the most abundant isotope
  std::vector<TargetPart> target;        // one element, or the elements of a compound (Bragg's rule)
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
  std::vector<const Element*> target;  // in the order of the query's parts
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
  std::optional<double> thickness;  // mg/cm²
  std::vector<StoppingAtEnergy> rows;  // in the order of the energies
};

// The answers, or the first problem, named by the query's keywords (projectile, target, energy,
// projectile_mass, thickness): an unknown element, an empty target, a mass fraction that is not
// positive, no energy and a negative thickness are invalid input; a mass that is not positive or an energy outside 0.01..1000 MeV/u is
// refused by the model.
Outcome<StoppingAnswers> calculateStopping(const StoppingQuery& query);

#pragma once
// The stopping calculator (`korvel stopping`, and the Python module's stopping()): the built-in
// model's electronic and nuclear stopping, CSDA range and, through a thickness, the energy after
// it, for an ion in a target element or compound at one or more energies.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "case/elements.h"
#include "case/problem.h"
#include "stopping/energy_loss.h"

// An element of a compound by symbol (any letter case) or atomic number, its mass fraction (the
// fractions are normalised to their sum, so mass parts serve as well) and where it was given, for
// messages ("target['H']").
struct TargetPart {
  std::string element;
  double massFraction = 1.0;
  std::string origin;
};

// How a front end names the query's inputs in its messages: "--energy", "energy=".
struct StoppingKeys {
  std::string projectile = "projectile", target = "target", energy = "energy", projectileMass = "projectile_mass",
              thickness = "thickness";
};

struct StoppingQuery {
  std::string projectile;                // element symbol (any letter case) or atomic number
  std::optional<double> projectileMass;  // u; default: the mass of the most abundant isotope
  // The target as a case names it (an element, a formula or a material of the table), or the
  // elements of a compound by mass fraction; a compound's stopping adds by Bragg's rule.
  std::variant<std::string, std::vector<TargetPart>> target;
  std::vector<double> energies;          // MeV/u
  std::optional<double> thickness;       // mg/cm²
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
  bool graphiteIcru90 = false;           // carbon with I = 81 eV
  StoppingKeys keys;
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
  // The target as the headline names it: the element's name ("Carbon"), the material's with its
  // formula ("mylar (C10H8O4)"), the formula ("OH2"), or its elements by mass ("H-O by mass").
  std::string targetName;
  std::vector<const Element*> target;  // in the order named
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;
  std::optional<double> thickness;  // mg/cm²
  std::vector<StoppingAtEnergy> rows;  // in the order of the energies
};

// The answers, or the first problem, named by the query's keys: an unknown element, a target
// name that is no element, formula or material (its problem as a case's target has it), a
// compound of no element, a mass fraction that is not positive, no energy and a negative
// thickness are invalid input; a mass that is not positive or an energy outside 0.01..1000 MeV/u
// is refused by the model.
Outcome<StoppingAnswers> calculateStopping(const StoppingQuery& query);

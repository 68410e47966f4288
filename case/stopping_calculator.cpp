#include "case/stopping_calculator.h"

#include <charconv>
#include <cmath>

#include "case/builtin_stopping.h"
#include "case/strings.h"

namespace {

// The element a symbol or an atomic number names, or nullptr.
const Element* elementNamed(const std::string& name) {
  int32_t Z = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), Z);
  if (error == std::errc() && end == name.data() + name.size()) return elementByZ(Z);
  return elementBySymbol(name);
}

std::optional<Problem> unknownElement(const Element* element, const std::string& keyword, const std::string& name) {
  if (element != nullptr) return std::nullopt;
  return problemAt(ProblemKind::kInvalidInput, keyword, "\"" + name + "\"",
                   "the symbol of an element from H to U, or its atomic number");
}

// The target's elements with their mass fractions, or the first problem.
Outcome<std::vector<TargetComponent>> targetOf(const std::vector<TargetPart>& parts, StoppingAnswers& answers) {
  if (parts.empty()) {
    return problemAt(ProblemKind::kInvalidInput, "target", "nothing", "an element, or the elements of a compound");
  }
  std::vector<TargetComponent> components;
  for (const TargetPart& part : parts) {
    const Element* element = elementNamed(part.element);
    if (std::optional<Problem> problem = unknownElement(element, "target", part.element)) return *problem;
    if (!(part.massFraction > 0.0 && std::isfinite(part.massFraction))) {
      return problemAt(ProblemKind::kInvalidInput, "target[" + part.element + "]", shortestText(part.massFraction),
                       "a mass fraction above 0");
    }
    answers.target.push_back(element);
    components.push_back({element->Z, part.massFraction});
  }
  return components;
}

std::optional<Problem> queryProblem(const StoppingQuery& query) {
  if (query.energies.empty()) {
    return problemAt(ProblemKind::kInvalidInput, "energy", "nothing", "one or more energies in MeV/u");
  }
  for (const double energy : query.energies) {
    if (!(energy >= kLowestStoppingEnergy && energy <= kHighestStoppingEnergy)) {
      return problemAt(ProblemKind::kRefusedByModel, "energy", shortestText(energy),
                       "energies from 0.01 to 1000 MeV/u, those of the stopping model");
    }
  }
  if (query.projectileMass && !(*query.projectileMass > 0.0 && std::isfinite(*query.projectileMass))) {
    return problemAt(ProblemKind::kRefusedByModel, "projectile_mass", shortestText(*query.projectileMass),
                     "a positive mass in u");
  }
  if (query.thickness && !(*query.thickness >= 0.0 && std::isfinite(*query.thickness))) {
    return problemAt(ProblemKind::kInvalidInput, "thickness", shortestText(*query.thickness),
                     "a thickness of 0 mg/cm² or more");
  }
  return std::nullopt;
}

}  // namespace

Outcome<StoppingAnswers> calculateStopping(const StoppingQuery& query) {
  StoppingAnswers answers;
  answers.projectile = elementNamed(query.projectile);
  if (std::optional<Problem> problem = unknownElement(answers.projectile, "projectile", query.projectile)) {
    return *problem;
  }
  Outcome<std::vector<TargetComponent>> target = targetOf(query.target, answers);
  if (const Problem* problem = std::get_if<Problem>(&target)) return *problem;
  if (std::optional<Problem> problem = queryProblem(query)) return *problem;
  answers.projectileMass = query.projectileMass.value_or(answers.projectile->isotopeMass);
  answers.charge = query.charge;
  answers.thickness = query.thickness;
  const StoppingCase stoppingCase = *builtinStoppingCase(answers.projectile->Z, answers.projectileMass,
                                                         std::get<std::vector<TargetComponent>>(target), query.charge);
  for (const double energy : query.energies) {
    StoppingAtEnergy row;
    row.energy = energy;
    row.stopping = *stoppingPower(stoppingCase, energy);
    row.range = *csdaRange(stoppingCase, energy);
    if (query.thickness) row.after = energyAfterThickness(stoppingCase, energy, *query.thickness);
    answers.rows.push_back(row);
  }
  return answers;
}

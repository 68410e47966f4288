/*
 * Answers a stopping query in one pass: it resolves the projectile and the target to elements,
 * checks the numbers, builds the stopping model once and fills one row per energy. The target
 * comes either from a name or from parts by mass, and both ways end in the same list of atomic
 * numbers and mass fractions for the model. The helpers write names and elements into the answers
 * as they go, and the first problem found returns in place of the answers. The checks must come
 * before the model, whose results are used without a test.
 */
#include "case/stopping_calculator.h"

#include <charconv>
#include <cmath>

#include "case/case.h"
#include "case/materials.h"
#include "case/strings.h"

namespace {

// The element a symbol or an atomic number names, or nullptr.
const Element* elementNamed(const std::string& name) {
  // A text that is an integer to its last character is looked up as an atomic number, anything
  // else as a symbol: "6" goes to elementByZ, while "6.0" stops at the point and goes to
  // elementBySymbol, as does a number too large for int32_t.
  int32_t Z = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), Z);
  if (error == std::errc() && end == name.data() + name.size()) return elementByZ(Z);
  return elementBySymbol(name);
}

// Keeps the wording of the problem in one place for projectile and target parts; where is the
// query's key for the one and the part's own origin for the other.
std::optional<Problem> unknownElement(const Element* element, const std::string& where, const std::string& name) {
  if (element != nullptr) return std::nullopt;
  return problemAt(ProblemKind::kInvalidInput, where, "\"" + name + "\"",
                   "the symbol of an element from H to U, or its atomic number");
}

// "Carbon", "mylar (C10H8O4)", "havar", "CH2".
std::string headlineName(const TargetMakeup& makeup) {
  // An element's composition must hold its one constituent here, as front() has no meaning on an
  // empty list.
  if (makeup.form == TargetForm::kElement) return makeup.composition.constituents.front().element->name;
  const Material* material = makeup.form == TargetForm::kMaterial ? materialNamed(makeup.name) : nullptr;
  // A material of the table may have an empty formula; its name then stands alone, without empty
  // brackets.
  if (material != nullptr && *material->formula != '\0') return makeup.name + " (" + material->formula + ")";
  return makeup.name;
}

// The elements of a target named as a case names it, with their mass fractions.
Outcome<std::vector<TargetComponent>> namedTarget(const std::string& name, const std::string& where,
                                                  StoppingAnswers& answers) {
  Outcome<TargetMakeup> makeup = targetNamed(Given<std::string>{name, where});
  // The problem is passed on as targetNamed worded it, already naming the place given by where.
  if (const Problem* problem = std::get_if<Problem>(&makeup)) return *problem;
  const TargetMakeup& target = std::get<TargetMakeup>(makeup);
  answers.targetName = headlineName(target);
  std::vector<TargetComponent> components;
  // The elements for the answers and the components for the model are filled side by side, so that
  // both keep the order of the composition.
  for (const Constituent& constituent : target.composition.constituents) {
    answers.target.push_back(constituent.element);
    components.push_back({constituent.element->Z, constituent.massFraction});
  }
  return components;
}

// The elements of a compound by mass fraction.
Outcome<std::vector<TargetComponent>> targetByMass(const std::vector<TargetPart>& parts, const std::string& where,
                                                   StoppingAnswers& answers) {
  if (parts.empty()) {
    return problemAt(ProblemKind::kInvalidInput, where, "nothing", "an element, or the elements of a compound");
  }
  std::vector<TargetComponent> components;
  for (const TargetPart& part : parts) {
    const Element* element = elementNamed(part.element);
    if (std::optional<Problem> problem = unknownElement(element, part.origin, part.element)) return *problem;
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with zero and negative fractions.
    if (!(part.massFraction > 0.0 && std::isfinite(part.massFraction))) {
      return problemAt(ProblemKind::kInvalidInput, part.origin, shortestText(part.massFraction),
                       "a mass fraction above 0");
    }
    // The name grows by one symbol per part, with a hyphen from the second on: H and O give "H-O",
    // and then "H-O by mass" after the loop. An element named twice appears twice, in the name and
    // in the components.
    answers.targetName += (answers.targetName.empty() ? "" : "-") + std::string(element->symbol);
    answers.target.push_back(element);
    components.push_back({element->Z, part.massFraction});
  }
  answers.targetName += " by mass";
  return components;
}

Outcome<std::vector<TargetComponent>> targetOf(const StoppingQuery& query, StoppingAnswers& answers) {
  if (const std::string* name = std::get_if<std::string>(&query.target)) {
    return namedTarget(*name, query.keys.target, answers);
  }
  return targetByMass(std::get<std::vector<TargetPart>>(query.target), query.keys.target, answers);
}

// Tests the numbers alone, in the order energy, mass, thickness. The comparisons are negated so
// that NaN fails them too. An absent mass or thickness passes, and so does a thickness of 0.
std::optional<Problem> queryProblem(const StoppingQuery& query) {
  if (query.energies.empty()) {
    return problemAt(ProblemKind::kInvalidInput, query.keys.energy, "nothing", "one or more energies in MeV/u");
  }
  for (const double energy : query.energies) {
    if (!(energy >= kLowestStoppingEnergy && energy <= kHighestStoppingEnergy)) {
      return problemAt(ProblemKind::kRefusedByModel, query.keys.energy, shortestText(energy),
                       "energies from 0.01 to 1000 MeV/u, those of the stopping model");
    }
  }
  if (query.projectileMass && !(*query.projectileMass > 0.0 && std::isfinite(*query.projectileMass))) {
    return problemAt(ProblemKind::kRefusedByModel, query.keys.projectileMass, shortestText(*query.projectileMass),
                     "a positive mass in u");
  }
  if (query.thickness && !(*query.thickness >= 0.0 && std::isfinite(*query.thickness))) {
    return problemAt(ProblemKind::kInvalidInput, query.keys.thickness, shortestText(*query.thickness),
                     "a thickness of 0 mg/cm² or more");
  }
  return std::nullopt;
}

}  // namespace

// Problems are looked for in the order projectile, target, numbers, so a query with several faults
// reports the earliest of these.
Outcome<StoppingAnswers> calculateStopping(const StoppingQuery& query) {
  StoppingAnswers answers;
  answers.projectile = elementNamed(query.projectile);
  if (std::optional<Problem> problem = unknownElement(answers.projectile, query.keys.projectile, query.projectile)) {
    return *problem;
  }
  Outcome<std::vector<TargetComponent>> target = targetOf(query, answers);
  if (const Problem* problem = std::get_if<Problem>(&target)) return *problem;
  if (std::optional<Problem> problem = queryProblem(query)) return *problem;
  // The default needs the projectile's element, so this must stay behind the test for an unknown
  // one.
  answers.projectileMass = query.projectileMass.value_or(answers.projectile->isotopeMass);
  answers.charge = query.charge;
  answers.thickness = query.thickness;
  // The model, the stopping powers and the ranges below are dereferenced without a test. They rely
  // on the checks above having passed known elements, positive mass fractions, a positive mass and
  // energies within the model's limits; a new input needs its check before this line.
  const StoppingCase model = *stoppingCase({answers.projectile->Z, answers.projectileMass},
                                           std::get<std::vector<TargetComponent>>(target),
                                           {query.charge, query.graphiteIcru90});
  // The ranges of all energies come from one call, and ranges[i] belongs to query.energies[i].
  const std::vector<std::optional<double>> ranges = csdaRanges(model, query.energies);
  for (size_t i = 0; i < query.energies.size(); ++i) {
    StoppingAtEnergy row;
    row.energy = query.energies[i];
    row.stopping = *stoppingPower(model, row.energy);
    row.range = *ranges[i];
    // Without a thickness after stays empty, which keeps "not asked" apart from an ion that was
    // stopped.
    if (query.thickness) row.after = energyAfterThickness(model, row.energy, *query.thickness);
    answers.rows.push_back(row);
  }
  return answers;
}

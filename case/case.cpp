/*
 * Turns the settings gathered from a case file and from options into checked inputs of the
 * calculation. withOverrides lays the options over the file, then resolveCase hands the result to
 * a Resolver, which works through projectile, steps, tolerances, layers, stopping powers and
 * factors in that order. A problem does not end the walk: the first one is kept, placeholder
 * values carry the later steps, and the problem is returned in place of the inputs. runParameters
 * and calculationInputsOf then translate one resolved layer into the calculation's records, and
 * the Resolver calls them itself so that the calculation's own checks run last.
 */
#include "case/case.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "case/builtin_stopping.h"
#include "case/elements.h"
#include "case/materials.h"
#include "case/stopping_table.h"
#include "case/strings.h"
#include "input/input_checks.h"
#include "text/text_format.h"

namespace {

// An absent option leaves the file's setting, with its origin, untouched; a present one replaces
// both value and origin.
template <typename T>
void take(Setting<T>& into, const Setting<T>& from) {
  if (from) {
    into = from;
  }
}

// The atomic number a body's settings name, or 0 when they name none that is known.
int32_t namedZ(const BodySettings& body) {
  // The number wins over the symbol and is returned as given, without a look at the element table,
  // so a number outside it still counts as a name here; element() refuses it later.
  if (body.z) {
    return body.z->value;
  }
  const Element* element = body.element ? elementBySymbol(body.element->value) : nullptr;
  return element != nullptr ? element->Z : 0;
}

// Symbol and number are replaced as a pair: an option z = 54 laid over a file's element "Kr" would
// otherwise leave both, which element() refuses as a contradiction. The file's mass belongs to the
// file's element, so it survives only when the option names the same one: Kr with a mass of 86
// keeps it under z = 36 and loses it under "Xe".
void overrideBody(BodySettings& file, const BodySettings& options) {
  if (options.element || options.z) {
    // Must be worked out before the two assignments below overwrite the file's names. The test
    // against 0 keeps two unknown names, which both give 0, from counting as the same element.
    const bool sameElement = namedZ(file) != 0 && namedZ(file) == namedZ(options);
    file.element = options.element;
    file.z = options.z;
    if (!sameElement) file.mass.reset();
  }
  take(file.mass, options.mass);
}

// Mass, density, pressure, temperature and thickness do not name a target: options that give only
// these adjust the file's target instead of replacing it.
bool namesTarget(const TargetSettings& target) {
  return target.element || target.z || target.formula || target.material || target.massFractions;
}

// True when both settings name the same element, formula or material.
bool sameTarget(const TargetSettings& a, const TargetSettings& b) {
  // An element on one side and a formula or material on the other compares a Z with 0, so they
  // differ, even element C and formula "C".
  if (namedZ(a) != 0 || namedZ(b) != 0) return namedZ(a) == namedZ(b);
  // Compared letter by letter, since case carries meaning in a formula: "CO" is not "Co".
  if (a.formula && b.formula) return a.formula->value == b.formula->value;
  if (a.material && b.material) return equalIgnoringCase(a.material->value, b.material->value);
  // Reached also when both give mass fractions: two such targets count as different, so the file's
  // density is dropped.
  return false;
}

// Lays target options over the file's target. Naming a target replaces all five ways of naming
// one, so that no name of the file stays beside the option's. What described the old material goes
// with it, unless both name the same one; the thickness stays, as it does not depend on the
// material.
void overrideTarget(TargetSettings& file, const TargetSettings& options) {
  if (namesTarget(options)) {
    // Has to be compared before the file's names are overwritten below.
    const bool same = sameTarget(file, options);
    file.element = options.element;
    file.z = options.z;
    file.formula = options.formula;
    file.material = options.material;
    file.massFractions = options.massFractions;
    if (!same) {
      file.mass.reset();
      file.density.reset();
      file.pressure.reset();
      file.temperature.reset();
    }
  }
  // A density and a pressure each say how dense the target is: the option's takes the place of both.
  if (options.density) file.pressure.reset();
  // Only the file's values are cleared here. When the options give both a density and a pressure,
  // both are taken over below and resolveDensity refuses the pair.
  if (options.pressure) file.density.reset();
  take(file.mass, options.mass);
  take(file.density, options.density);
  take(file.pressure, options.pressure);
  take(file.temperature, options.temperature);
  take(file.thickness, options.thickness);
}

// The gases whose particles are single atoms, so that the element alone fixes the mass of a
// particle; gasDensity accepts a pressure with an element only for these.
bool nobleGas(const Element& element) {
  for (int32_t Z : {2, 10, 18, 36, 54, 86}) {
    if (element.Z == Z) return true;
  }
  return false;
}

// A quantity for a message, a length below 1 cm in µm.
std::string quantityText(const QuantityValue& quantity) {
  // Lengths are held in cm, and 1 cm is 1e4 µm: 0.0088 cm reads "88 µm".
  if (quantity.kind == QuantityKind::kLength && quantity.value < 1.0) {
    return shortestText(quantity.value * 1.0e4) + " µm";
  }
  return shortestText(quantity.value) + " " + countedUnit(quantity.kind);
}

constexpr const char* kMassRange = "a mass of 1 to 300 u";

// The stopping power at the energy on the straight line through two points, as the calculation
// computes it.
float stoppingAt(const StoppingPoint& p1, const StoppingPoint& p2, float energy) {
  // For points (10, 2) and (20, 1) the value at 15 is 2 + 5 · (−1) / 10 = 1.5. The two energies
  // must differ. Energies outside the points are extrapolated along the same line, which can give
  // zero or a negative value; callers test the result with inStoppingRange.
  return p1.stoppingPower + (energy - p1.energy) * (p2.stoppingPower - p1.stoppingPower) / (p2.energy - p1.energy);
}

// A NaN fails both comparisons and so counts as out of range.
bool inStoppingRange(float stoppingPower) {
  return stoppingPower >= kLowestStoppingPower && stoppingPower <= kHighestStoppingPower;
}

// Resolves the settings in the order of the case file, stopping at the first problem.
class Resolver {
 public:
  // Keeps a reference, so the settings must outlive the Resolver; the callers below create it and
  // use it within one expression.
  explicit Resolver(const CaseSettings& settings) : settings_(settings) {}

  // What a target's settings say it is made of, as the first layer of a case would have it.
  Outcome<TargetMakeup> makeup(const TargetSettings& given, const std::string& key) {
    // Neither density nor thickness is asked for, so a bare name is enough. The composition may be
    // dereferenced after the check of problem_, because resolveComposition returns nothing only
    // after recording a problem.
    TargetInputs target;
    std::optional<Composition> composition = resolveComposition(given, key, target);
    if (problem_) return *problem_;
    return TargetMakeup{target.form, target.name, *std::move(composition)};
  }

  // The order matters: the layers are checked against the minimum step, and the stopping powers
  // need the projectile's energy and the layers' composition and thickness. No step returns early
  // on a problem of another, so each must cope with placeholder values.
  Outcome<CaseInputs> resolve() {
    CaseInputs inputs;
    // A null element has already been recorded as a problem; the projectile then keeps its initial
    // values.
    if (const Element* projectile = element(settings_.projectile, "projectile")) {
      resolveProjectile(*projectile, inputs.projectile);
    }
    resolveSteps(inputs);
    // The text repeats the limits by hand, so a change of the constants has to be carried into it,
    // here and for the absolute tolerance.
    inputs.erel = tolerance(settings_.relative, kDefaultRelative, kLowestRelativeTolerance, kHighestCaseRelative,
                            "1.2e-07 to 0.001 (single precision reaches no smaller relative error; above 0.001 the "
                            "fractions no longer sum to 100 %)");
    inputs.erabs = tolerance(settings_.absolute, kDefaultAbsolute, 0.0f, kHighestCaseAbsolute,
                             "0 to 0.001 (above it the fractions no longer sum to 100 %)");
    resolveLayers(inputs);
    resolveStopping(inputs);
    resolveFactors(inputs.userFactor);
    inputs.classic = settings_.classic ? settings_.classic->value : false;
    checkClassicTarget(inputs);
    inputs.fullReport = settings_.fullReport ? settings_.fullReport->value : true;
    // Runs only on inputs without a problem: the conversion it uses reads the first element of
    // each layer and the stopping points, which a failed step may have left empty.
    if (!problem_) checkCalculationAccepts(inputs);
    if (problem_) {
      return *problem_;
    }
    return inputs;
  }

 private:
  // The first problem wins. Later ones may merely follow from a placeholder value left by the
  // first, so they are dropped.
  void fail(ProblemKind kind, const std::string& where, const std::string& found, const std::string& accepted) {
    if (!problem_) {
      problem_ = problemAt(kind, where, found, accepted);
    }
  }

  // Where a missing key would have been given.
  std::string missingWhere(const std::string& key) const {
    // A key that was not given has no position of its own, so the message names the source and the
    // key, as in "case.toml: projectile.energy", or the key alone when there is no source.
    return settings_.source.empty() ? key : settings_.source + ": " + key;
  }

  void failMissing(const std::string& key, const std::string& accepted) {
    fail(ProblemKind::kInvalidInput, missingWhere(key), "nothing", accepted);
  }

  // Finds the element by symbol, by number or by both, which must then agree. A null result means
  // that a problem has been recorded, so callers need not report one. An unknown symbol ends the
  // search even when a number stands beside it.
  const Element* element(const BodySettings& body, const std::string& key) {
    const Element* bySymbol = nullptr;
    if (body.element) {
      bySymbol = elementBySymbol(body.element->value);
      if (bySymbol == nullptr) {
        fail(ProblemKind::kInvalidInput, body.element->origin, "\"" + body.element->value + "\"",
             "the symbol of an element from H to U");
        return nullptr;
      }
    }
    if (!body.z) {
      if (bySymbol == nullptr) {
        failMissing(key + ".element", "an element symbol (\"Kr\"), or its atomic number as " + key + ".z");
      }
      return bySymbol;
    }
    // An unknown number leaves byZ null, and the return at the end passes that null on. The
    // comparison with bySymbol is one of pointers: both lookups are expected to point into the
    // same element table.
    const Element* byZ = elementByZ(body.z->value);
    if (byZ == nullptr) {
      fail(ProblemKind::kRefusedByModel, body.z->origin, std::to_string(body.z->value),
           "an atomic number from 1 to 92");
    } else if (bySymbol != nullptr && bySymbol != byZ) {
      fail(ProblemKind::kInvalidInput, body.z->origin,
           std::to_string(body.z->value) + " beside " + key + ".element \"" + body.element->value + "\"",
           "the atomic number of that element (" + std::to_string(bySymbol->Z) + "), or only one of the two");
      return nullptr;
    }
    return byZ;
  }

  // Fills the projectile from its element; without a given mass it takes the element's
  // isotopeMass.
  void resolveProjectile(const Element& element, ProjectileInputs& projectile) {
    projectile.Z = element.Z;
    projectile.charge = charge(element);
    projectile.mass = inRange(settings_.projectile.mass, static_cast<float>(element.isotopeMass), kLowestMass,
                              kHighestMass, kMassRange);
    projectile.energy = required(settings_.energy, "projectile.energy", "the incident energy in MeV/u, 0.01 to 1e+05");
    // An energy that was not given has been reported as missing already and stands as 0 here, so
    // only a given one is tested. The negated form also refuses a NaN, which an ordinary pair of <
    // and > would let through.
    if (settings_.energy && !(projectile.energy >= kLowestEnergy && projectile.energy <= kHighestEnergy)) {
      fail(ProblemKind::kRefusedByModel, settings_.energy->origin, shortestText(projectile.energy),
           "an energy of 0.01 MeV/u (the lowest the cross-section models take) to 1e+05 MeV/u (above it the "
           "single-precision kinematics lose their digits)");
    }
  }

  // A refused charge is still returned, as the recorded problem keeps it from reaching the caller
  // of resolve().
  int32_t charge(const Element& element) {
    if (!settings_.charge) {
      failMissing("projectile.charge", "the incident charge, a whole number " + chargeRange(element.Z));
      return 0;
    }
    const int32_t q = settings_.charge->value;
    if (q < lowestCharge(element.Z) || q > element.Z) {
      // The electron count is worth telling only for a charge the ion could have. With the limit
      // of 28 electrons, 60 on uranium reads "60, which leaves 32 electrons on U", while −1 or 93
      // is shown as the bare number.
      const std::string found = q < 0 || q > element.Z ? std::to_string(q)
                                                        : std::to_string(q) + ", which leaves " +
                                                              std::to_string(element.Z - q) + " electrons on " +
                                                              element.symbol;
      fail(ProblemKind::kRefusedByModel, settings_.charge->origin, found, "a charge " + chargeRange(element.Z));
    }
    return q;
  }

  // The thickness steps: positive, the minimum not above the maximum (each layer's thickness is
  // checked against the minimum where it is resolved).
  void resolveSteps(CaseInputs& inputs) {
    inputs.minStep = positive(settings_.minStep, kDefaultMinStep, "a positive step in µg/cm²");
    inputs.maxStep = positive(settings_.maxStep, kDefaultMaxStep, "a positive step in µg/cm²");
    // The problem is placed at a step the user gave: the minimum if given, otherwise the maximum,
    // which then lies below the default minimum. With neither given there is nothing to blame and
    // the defaults are not compared.
    const Setting<float>& blamed = settings_.minStep ? settings_.minStep : settings_.maxStep;
    if (blamed && !(inputs.minStep <= inputs.maxStep)) {
      fail(ProblemKind::kInvalidInput, blamed->origin,
           "a minimum step of " + shortestText(inputs.minStep) + " above the maximum step of " +
               shortestText(inputs.maxStep) + " µg/cm²",
           "a minimum step at most the maximum step");
    }
  }

  // Leaves at least one layer in the inputs, also after a problem, so later steps may read
  // layers[0] or front(). A plain target becomes a stack of one.
  void resolveLayers(CaseInputs& inputs) {
    if (settings_.layers.empty()) {
      inputs.layers.push_back(resolveTarget(settings_.target, "target", inputs.minStep));
      return;
    }
    if (settings_.target.any()) {
      // Recorded without returning: the layers are still resolved, so that the number of resolved
      // layers matches the settings.
      fail(ProblemKind::kInvalidInput, targetOrigin(settings_.target),
           "a target beside [[layer]] (" + settings_.layersWhere + ")",
           "either one [target] (or the target options) or a stack of [[layer]] entries, each a target with its "
           "thickness");
    }
    for (size_t i = 0; i < settings_.layers.size(); ++i) {
      // Layers are counted from 1 in messages: index 0 is "layer[1]".
      const std::string key = "layer[" + std::to_string(i + 1) + "]";
      inputs.layers.push_back(resolveTarget(settings_.layers[i], key, inputs.minStep));
    }
  }

  // Where the first setting of a target was given: "case.toml:5:1: target.element", "--thickness".
  static std::string targetOrigin(const TargetSettings& target) {
    // "First" is by the order of this list, not by position in the file. The list covers the same
    // settings as TargetSettings::any(); a setting added to one belongs in the other.
    for (const std::string* origin :
         {target.element ? &target.element->origin : nullptr, target.z ? &target.z->origin : nullptr,
          target.formula ? &target.formula->origin : nullptr, target.material ? &target.material->origin : nullptr,
          target.massFractions ? &target.massFractions->origin : nullptr, target.mass ? &target.mass->origin : nullptr,
          target.density ? &target.density->origin : nullptr, target.pressure ? &target.pressure->origin : nullptr,
          target.temperature ? &target.temperature->origin : nullptr,
          target.thickness ? &target.thickness->origin : nullptr}) {
      if (origin != nullptr) return *origin;
    }
    // Reached only for a target without settings, which the caller has ruled out with any().
    return "target";
  }

  // Builds one layer: composition first, then density, which may come from the composition, then
  // thickness, which may need the density. The returned target is complete only if no problem was
  // recorded.
  TargetInputs resolveTarget(const TargetSettings& given, const std::string& key, float minStep) {
    TargetInputs target;
    std::optional<Composition> composition = resolveComposition(given, key, target);
    if (!composition) return target;
    for (const Constituent& constituent : composition->constituents) {
      // Both fractions are kept because they serve different readers: the calculation's target
      // components take the atom fraction, the stopping model the mass fraction.
      target.elements.push_back(
          {constituent.element->Z, static_cast<float>(constituent.atomFraction), constituent.massFraction});
    }
    // An element already has its mass, given or default, from resolveComposition; other targets
    // take the mean over their atoms.
    if (target.form != TargetForm::kElement) target.mass = static_cast<float>(composition->meanAtomicMass);
    // A density that cannot be found is not a problem yet. What is missing is handed to
    // resolveThickness, which words the problem to suit the thickness given.
    std::optional<MissingKey> missingDensity;
    const std::optional<float> density = resolveDensity(given, key, *composition, target, missingDensity);
    resolveThickness(given, key, density, missingDensity, minStep, target);
    return target;
  }

  // What the target is made of; sets its form, name and, for an element, its mass.
  std::optional<Composition> resolveComposition(const TargetSettings& given, const std::string& key,
                                                TargetInputs& target) {
    // Element and z share one entry because they may stand together, and element() checks that
    // they agree; across the entries only one may be present. The strings also appear in the
    // messages: element and formula together read "formula beside element".
    const std::vector<std::pair<bool, const char*>> forms = {{given.element || given.z, "element"},
                                                              {given.formula.has_value(), "formula"},
                                                              {given.massFractions.has_value(), "mass_fractions"},
                                                              {given.material.has_value(), "material"}};
    std::string named;
    for (const auto& [present, form] : forms) {
      if (present && !named.empty()) {
        fail(ProblemKind::kInvalidInput, missingWhere(key), std::string(form) + " beside " + named,
             "one of element, formula, mass_fractions and material");
        return std::nullopt;
      }
      if (present) named = form;
    }
    if (named.empty()) {
      failMissing(key + ".element", "what the target is made of: element (\"C\"), formula (\"C10H8O4\"), "
                                    "mass_fractions ({Co = 0.425, Cr = 0.2, …}) or material (\"mylar\"; korvel "
                                    "materials lists them)");
      return std::nullopt;
    }
    // For an element a mass selects the isotope or mixture; for the other forms it would
    // contradict the mean computed from the constituents.
    if (given.mass && named != "element") {
      fail(ProblemKind::kInvalidInput, given.mass->origin, "a mass beside " + named,
           "mass only with element: a compound's mean atomic mass comes from its elements");
      return std::nullopt;
    }
    if (given.element || given.z) {
      const Element* element = this->element(given, key);
      if (element == nullptr) return std::nullopt;
      target.form = TargetForm::kElement;
      target.name = element->symbol;
      target.mass = inRange(given.mass, static_cast<float>(defaultTargetMass(*element)), kLowestMass, kHighestMass,
                            kMassRange);
      // Uses the mass just resolved, so a given mass enters the composition too.
      return elementComposition(*element, static_cast<double>(target.mass));
    }
    // The layer carries the table's name for the material, not the spelling of the setting.
    if (given.material) {
      const Material* material = materialNamed(given.material->value);
      if (material == nullptr) {
        fail(ProblemKind::kInvalidInput, given.material->origin, "\"" + given.material->value + "\"",
             "a material of the table that korvel materials lists, such as \"mylar\", \"havar\" or \"air\"");
        return std::nullopt;
      }
      target.form = TargetForm::kMaterial;
      target.name = material->name;
      return materialComposition(*material);
    }
    // Only a formula or mass fractions are left at this point, which is what allows the second
    // branch to dereference massFractions without a test.
    Outcome<Composition> composition =
        given.formula ? formulaComposition(given.formula->value, given.formula->origin)
                      : massFractionComposition(given.massFractions->value, given.massFractions->origin);
    if (const Problem* problem = std::get_if<Problem>(&composition)) {
      // The parser delivers a finished problem, so fail() is bypassed, but the rule that the first
      // problem wins is kept.
      if (!problem_) problem_ = *problem;
      return std::nullopt;
    }
    target.form = given.formula ? TargetForm::kFormula : TargetForm::kMassFractions;
    target.name = given.formula ? given.formula->value : massFractionsName(given.massFractions->value);
    return std::get<Composition>(std::move(composition));
  }

  // Joins the symbols in the order given: Co, Cr and Ni become "Co-Cr-Ni by mass".
  static std::string massFractionsName(const std::vector<MassFraction>& fractions) {
    std::string name;
    for (const MassFraction& fraction : fractions) name += (name.empty() ? "" : "-") + fraction.symbol;
    return name + " by mass";
  }

  // The density: given, from a gas's pressure, or the table's. When it is missing, `missing`
  // holds the key and what it accepts (the thickness says so itself when it is a length).
  struct MissingKey {
    // The setting that would have supplied a density, and the text of what it accepts. The ending
    // of the key matters: resolveThickness recognises a gas without pressure by ".pressure".
    std::string key, accepted;
  };
  // Tries a given density, then a pressure, then the tables. An empty result has two meanings:
  // with `missing` filled, no density is known and nothing has been reported; with it empty, a
  // problem has been recorded.
  std::optional<float> resolveDensity(const TargetSettings& given, const std::string& key,
                                      const Composition& composition, TargetInputs& target,
                                      std::optional<MissingKey>& missing) {
    if (given.density && given.pressure) {
      fail(ProblemKind::kInvalidInput, given.pressure->origin, "a pressure beside the density",
           "one of the two: the density, or a gas's pressure (and temperature)");
      return std::nullopt;
    }
    if (given.temperature && !given.pressure) {
      fail(ProblemKind::kInvalidInput, given.temperature->origin, "a temperature without a pressure",
           "the temperature of a gas together with its pressure");
      return std::nullopt;
    }
    if (given.density) {
      return target.density = inRange(given.density, 0.0f, kLowestDensity, kHighestDensity,
                                      "a density of 1e-10 g/cm³ (a rarefied gas) to 30 g/cm³ (the densest element, "
                                      "osmium, has 22.6)");
    }
    if (given.pressure) return gasDensity(given, composition, target);
    // Set for any composition of a single element, so formula "C" can take the element's density
    // from the table just as element "C" does.
    const Element* single = composition.constituents.size() == 1 ? composition.constituents[0].element : nullptr;
    const Material* material = given.material ? materialNamed(given.material->value) : nullptr;
    // A gas has no fixed density, so a gaseous material falls through to the request for its
    // pressure below.
    if (material != nullptr && material->phase != Phase::kGas) {
      return target.density = static_cast<float>(material->density);
    }
    if (material == nullptr && single != nullptr && single->density) {
      return target.density = static_cast<float>(*single->density);
    }
    if (material != nullptr) {
      missing = MissingKey{key + ".pressure", std::string("the pressure of the gas ") + material->name +
                                                  " with its unit (\"1 bar\", \"760 Torr\", \"100 mbar\"), or its "
                                                  "density in g/cm³"};
    } else if (target.form == TargetForm::kElement) {
      // Reads single->name, so it counts on an element's composition having exactly one
      // constituent.
      missing = MissingKey{key + ".density",
                           std::string("the density in g/cm³ (the element table has none for ") + single->name + ")"};
    } else {
      missing = MissingKey{key + ".density",
                           "the density in g/cm³, or the pressure of a gas with its unit (\"1 bar\")"};
    }
    return std::nullopt;
  }

  // Computes the density from pressure in Pa and temperature in K by the ideal gas law. The caller
  // has made sure that a pressure is given. The checks come before anything is stored, so a
  // refused gas leaves the target's pressure, temperature and density as they were.
  std::optional<float> gasDensity(const TargetSettings& given, const Composition& composition, TargetInputs& target) {
    const Given<double>& pressure = *given.pressure;
    if (!(pressure.value > 0.0)) {
      fail(ProblemKind::kRefusedByModel, pressure.origin, shortestText(pressure.value) + " Pa",
           "a pressure above 0, with its unit (\"1 bar\", \"760 Torr\")");
      return std::nullopt;
    }
    const double T = given.temperature ? given.temperature->value : kDefaultGasTemperature;
    // The message reads the origin of a given temperature, which counts on the default being above
    // 0.
    if (!(T > 0.0)) {
      fail(ProblemKind::kRefusedByModel, given.temperature->origin, shortestText(T) + " K", "a temperature above 0 K");
      return std::nullopt;
    }
    const Element* single = composition.constituents[0].element;
    // An element does not say which molecule its gas is made of: nitrogen taken as N instead of N2
    // would have 14 u per particle instead of 28, and half the density.
    if (target.form == TargetForm::kElement && !nobleGas(*single)) {
      fail(ProblemKind::kInvalidInput, pressure.origin, std::string("a pressure for element ") + single->symbol,
           "a pressure with a formula (\"N2\") or a material (\"nitrogen\"), which name the gas's molecule; "
           "with element only for the noble gases");
      return std::nullopt;
    }
    // The law needs the mass of one molecule, and fractions by mass do not fix a molecule.
    if (!composition.formulaMass) {
      fail(ProblemKind::kInvalidInput, pressure.origin, "a pressure for a composition by mass fractions",
           "a pressure with a formula or a material, which name the gas's molecule; mass fractions take a density");
      return std::nullopt;
    }
    target.pressure = pressure.value;
    target.temperature = T;
    // For scale: N2 with 28 g/mol at 1e5 Pa and 300 K has about 1.12e-3 g/cm³.
    return target.density = static_cast<float>(idealGasDensity(pressure.value, *composition.formulaMass, T));
  }

  // Brings the thickness to mg/cm² and settles what becomes of an unknown density. A density is
  // required even for an areal thickness, which needs none for its own conversion.
  void resolveThickness(const TargetSettings& given, const std::string& key, std::optional<float> density,
                        const std::optional<MissingKey>& missingDensity, float minStep, TargetInputs& target) {
    if (!given.thickness) {
      // Both calls may run, but only the first is kept: an unknown density is reported ahead of
      // the thickness.
      if (missingDensity) failMissing(missingDensity->key, missingDensity->accepted);
      failMissing(key + ".thickness",
                  "the target thickness in mg/cm², above 0 and at most 1e+04, or with its unit (\"20 mg/cm2\", \"88 um\")");
      return;
    }
    const Given<QuantityValue>& thickness = *given.thickness;
    // A gas that lacks its pressure gets the request for the pressure, which is more specific than
    // the general message about a length without a density.
    const bool gasWithoutPressure = missingDensity && missingDensity->key.ends_with(".pressure");
    // Also entered when the density was refused earlier; the problem recorded then stands and this
    // one is dropped.
    if (thickness.value.kind == QuantityKind::kLength && !density && !gasWithoutPressure) {
      fail(ProblemKind::kInvalidInput, thickness.origin,
           "a length (" + quantityText(thickness.value) + ") without a density",
           "a length with the target's density (or a gas's pressure), or an areal density (\"20 mg/cm2\")");
      return;
    }
    if (missingDensity) {
      failMissing(missingDensity->key, missingDensity->accepted);
      return;
    }
    // A length has its density by now, as the cases without one have returned above. cm times
    // g/cm³ gives g/cm², and 1000 turns that into mg/cm²: 0.0088 cm at 2.7 g/cm³ is 23.76 mg/cm².
    const double mg = thickness.value.kind == QuantityKind::kLength
                          ? thickness.value.value * static_cast<double>(*density) * 1000.0
                          : thickness.value.value;
    target.thickness = static_cast<float>(mg);
    // Tested after the narrowing to float, so the check sees the value the calculation gets: a
    // tiny positive thickness that becomes 0 is refused, and so is a NaN.
    if (!(target.thickness > 0.0f && target.thickness <= kHighestThickness)) {
      fail(ProblemKind::kRefusedByModel, thickness.origin, shortestText(target.thickness),
           "a thickness above 0 and at most 1e+04 mg/cm² (10 g/cm², beyond the range of any ion the model takes)");
    } else if (target.thickness * 1000.0f < minStep) {
      // The thickness is in mg/cm² and the step in µg/cm², hence the factor 1000: 0.0005 mg/cm² is
      // 0.5 µg/cm² and fails against a step of 1.
      fail(ProblemKind::kRefusedByModel, thickness.origin, shortestText(target.thickness * 1000.0f) + " µg/cm²",
           "a thickness of at least the smallest step, " + shortestText(minStep) +
               " µg/cm²: the first output thickness lies one smallest step into the target");
    }
  }

  // The classic files describe a target of one element crossed as one layer.
  void checkClassicTarget(const CaseInputs& inputs) {
    // Classic output can only be on when its setting was given, which is why the origin below may
    // be read without a test.
    if (!inputs.classic) return;
    if (inputs.layers.size() > 1 || inputs.layers[0].form != TargetForm::kElement) {
      fail(ProblemKind::kInvalidInput, settings_.classic->origin, "classic files for a target of " +
           std::string(inputs.layers.size() > 1 ? "several layers" : "several elements"),
           "classic files only for a target of one element in one layer");
    }
  }

  // The 0 returned for a missing setting is a placeholder that goes with a recorded problem, not a
  // default.
  float required(const Setting<float>& setting, const std::string& key, const std::string& accepted) {
    if (!setting) {
      failMissing(key, accepted);
      return 0.0f;
    }
    return setting->value;
  }

  // A value the calculation refuses outside [lowest, highest].
  float inRange(const Setting<float>& setting, float fallback, float lowest, float highest, const std::string& accepted) {
    // The fallback is returned unchecked: it comes from the program's own tables or constants, not
    // from the user. A given value is returned even when refused, and the recorded problem then
    // keeps it out of the result.
    if (!setting) {
      return fallback;
    }
    if (!(setting->value >= lowest && setting->value <= highest)) {
      fail(ProblemKind::kRefusedByModel, setting->origin, shortestText(setting->value), accepted);
    }
    return setting->value;
  }

  // A value the calculation refuses unless it is above 0.
  float positive(const Setting<float>& setting, float fallback, const std::string& accepted) {
    // As in inRange, the fallback is not tested; the negated comparison below refuses 0, negative
    // values and NaN.
    if (!setting) {
      return fallback;
    }
    if (!(setting->value > 0.0f)) {
      fail(ProblemKind::kRefusedByModel, setting->origin, shortestText(setting->value), accepted);
    }
    return setting->value;
  }

  // A tolerance in the range the integrator can honour (the review's range).
  float tolerance(const Setting<float>& setting, float fallback, float lowest, float highest,
                  const std::string& accepted) {
    // Both ends of the range are allowed, so an absolute tolerance of 0 passes. Unlike inRange
    // this counts as invalid input, not as a refusal by the model.
    if (setting && !(setting->value >= lowest && setting->value <= highest)) {
      fail(ProblemKind::kInvalidInput, setting->origin, shortestText(setting->value), accepted);
    }
    return setting ? setting->value : fallback;
  }

  // Settles where each layer's stopping powers come from. The case's own source is read first,
  // then the lines the layers bring, and last the built-in model fills the layers that have none,
  // which it can do only once it is known which those are.
  void resolveStopping(CaseInputs& inputs) {
    if (!onlyOneStoppingSource()) {
      return;
    }
    // A stopping line is one material's: a stack's layers each take their own.
    if (inputs.layers.size() > 1 && (settings_.stoppingPoints || settings_.stoppingTable)) {
      const std::string& origin =
          settings_.stoppingPoints ? settings_.stoppingPoints->origin : settings_.stoppingTable->origin;
      fail(ProblemKind::kInvalidInput, origin, "a stopping line for a stack of " + std::to_string(inputs.layers.size()) +
                                                   " layers",
           "[stopping] for a target of one layer, whose material the line belongs to; in a stack each [[layer]] "
           "takes its own, stopping = {points = [[E1, S1], [E2, S2]]} or {table = \"FILE\"}");
      return;
    }
    if (settings_.stoppingPoints || settings_.stoppingTable) {
      inputs.stopping = stoppingOf(settings_.stoppingPoints, settings_.stoppingTable, inputs.projectile.energy);
    } else if (!resolveStoppingModel(inputs.stopping)) {
      return;
    }
    // Comes after the model is set, because the charge is accepted only for the built-in one.
    resolveStoppingCharge(inputs.stopping);
    // The settings hold layers only for a stack, so for a plain [target] the loop does nothing and
    // the case's source applies through layerStopping.
    for (size_t i = 0; i < settings_.layers.size() && i < inputs.layers.size(); ++i) {
      const TargetSettings& layer = settings_.layers[i];
      // A layer's line is tested at the incident energy too, although the ions reach the deeper
      // layers with less.
      inputs.layers[i].stopping = stoppingOf(layer.stoppingPoints, layer.stoppingTable, inputs.projectile.energy);
    }
    // Skipped after any problem: the step dereferences the model's results without testing them,
    // which holds only for checked inputs.
    if (inputs.stopping.model == StoppingModel::kBuiltin && !problem_) {
      resolveBuiltinStopping(inputs);
    }
  }

  // The energy loss of the points or the table given, if any; the straight line is checked at
  // the incident energy.
  StoppingInputs stoppingOf(const Setting<std::array<StoppingPoint, 2>>& points, const Setting<std::string>& table,
                            float energy) {
    // Without points or a table the result is returned as constructed, and the callers read that
    // as no stopping line given.
    StoppingInputs stopping;
    if (points) {
      const auto& [p1, p2] = points->value;
      stopping.model = StoppingModel::kTwoPoints;
      stopping.points = {p1, p2};
      checkStoppingLine(p1, p2, energy, points->origin);
    } else if (table) {
      // An unreadable table returns before its points are used, with the reader's problem kept if
      // it is the first.
      auto rows = readStoppingTable(table->value, table->origin);
      if (const Problem* problem = std::get_if<Problem>(&rows)) {
        if (!problem_) problem_ = *problem;
        return stopping;
      }
      stopping.model = StoppingModel::kTable;
      stopping.points = std::get<std::vector<StoppingPoint>>(std::move(rows));
      stopping.table = table->value;
      // Beyond its rows the table's end segments are extended, which may leave the range.
      const auto [low, high] = stoppingSegment(stopping.points, energy);
      // The same arithmetic as for two points, applied to the table's segment for the incident
      // energy.
      const float atIncidentEnergy = stoppingAt(low, high, energy);
      if (!inStoppingRange(atIncidentEnergy)) {
        fail(ProblemKind::kRefusedByModel, table->origin,
             "a table whose line gives " + shortestText(atIncidentEnergy) + " MeV/(mg/cm²) at the incident energy",
             "a table that gives 1e-06 to 1000 MeV/(mg/cm²) at the incident energy");
      }
    }
    return stopping;
  }

  // The model without points or a table: the built-in one unless switched off.
  bool resolveStoppingModel(StoppingInputs& stopping) {
    // Called only when the case has neither points nor a table. False means that the name was not
    // understood and a problem has been recorded; the caller then stops.
    const Setting<std::string>& model = settings_.stoppingModel;
    if (!model || equalIgnoringCase(model->value, "builtin")) {
      stopping.model = StoppingModel::kBuiltin;
    } else if (equalIgnoringCase(model->value, "off")) {
      stopping.model = StoppingModel::kOff;
    } else {
      fail(ProblemKind::kInvalidInput, model->origin, "\"" + model->value + "\"",
           "\"builtin\" (the default) or \"off\"");
      return false;
    }
    return true;
  }

  // Points, a table and a model each say where the stopping powers come from: one of them at most.
  bool onlyOneStoppingSource() {
    // Collects the origins in the fixed order points, table, model. The problem is placed at the
    // second and mentions the first: points beside a model are reported at the model's origin.
    std::vector<const std::string*> given;
    for (const std::string* origin :
         {settings_.stoppingPoints ? &settings_.stoppingPoints->origin : nullptr,
          settings_.stoppingTable ? &settings_.stoppingTable->origin : nullptr,
          settings_.stoppingModel ? &settings_.stoppingModel->origin : nullptr}) {
      if (origin != nullptr) given.push_back(origin);
    }
    if (given.size() > 1) {
      fail(ProblemKind::kInvalidInput, *given[1], "a second source of stopping powers beside " + *given[0],
           "one of points, table and model (the model is replaced by points or a table)");
      return false;
    }
    return true;
  }

  // Without the setting the charge keeps its initial value. A name given beside another source is
  // refused rather than ignored, since it would have no effect there.
  void resolveStoppingCharge(StoppingInputs& stopping) {
    if (!settings_.stoppingCharge) {
      return;
    }
    const Given<std::string>& charge = *settings_.stoppingCharge;
    if (stopping.model != StoppingModel::kBuiltin) {
      fail(ProblemKind::kInvalidInput, charge.origin, "a charge of the built-in model where the model does not apply",
           "stopping.charge only with the built-in model (no points, no table, model not \"off\")");
    } else if (const std::optional<EffectiveCharge> named = effectiveChargeNamed(charge.value)) {
      stopping.charge = *named;
    } else {
      fail(ProblemKind::kInvalidInput, charge.origin, "\"" + charge.value + "\"", kEffectiveChargeNames);
    }
  }

  // Every layer without stopping powers of its own takes the built-in model's table for its
  // material, from its entrance energy (the exit energy of the layer before, along the model's
  // chords) to below its exit energy; refused when the model does not reach the incident energy or
  // the ions would stop inside a layer. After a layer of given stopping powers the entrance energy
  // is known only to the calculation: the tables of the layers after it reach from the incident
  // energy down to the model's lowest.
  void resolveBuiltinStopping(CaseInputs& inputs) {
    const double incident = static_cast<double>(inputs.projectile.energy);
    // Tested before the model is asked, because builtinStopping returns nothing above this energy
    // and its result is dereferenced below.
    if (incident > kHighestStoppingEnergy) {
      fail(ProblemKind::kRefusedByModel, settings_.energy->origin,
           shortestText(inputs.projectile.energy) + " MeV/u with the built-in stopping model",
           "an energy up to 1000 MeV/u, as far as the model reaches; above it give [stopping] points or a table, "
           "or switch the energy loss off (model = \"off\", --stopping off)");
      return;
    }
    // The energy the ions enter each layer with, known while every layer before has the model.
    double entrance = incident;
    // Turns false at the first layer with its own stopping powers and stays false for the rest of
    // the stack.
    bool entranceKnown = true;
    for (size_t i = 0; i < inputs.layers.size(); ++i) {
      TargetInputs& layer = inputs.layers[i];
      // kOff here marks a layer that brought no line or table. A layer that did keeps it, and
      // since its energy loss is not followed here, the energy behind it is unknown.
      if (layer.stopping.model != StoppingModel::kOff) {
        entranceKnown = false;
        continue;
      }
      // The projectile, its mass and the layer have passed their checks, which the model's are
      // not stricter than.
      const StoppingCase stoppingCase =
          *builtinStoppingCase(inputs.projectile.Z, static_cast<double>(inputs.projectile.mass),
                               stoppingTarget(layer), inputs.stopping.charge);
      // Written into the layer, so that layerStopping finds the layer's own table ahead of the
      // case's, which holds no rows for the built-in model.
      layer.stopping.model = StoppingModel::kBuiltin;
      layer.stopping.charge = inputs.stopping.charge;
      if (!entranceKnown) {
        // These layers get neither a range nor the test for ions that stop inside, as both need
        // the entrance energy.
        layer.stopping.points = wholeStoppingTable(stoppingCase, incident);
        continue;
      }
      // The result can be dereferenced because the entrance energy is at most the incident one,
      // tested above, and the thickness has passed its check.
      const BuiltinStopping builtin =
          *builtinStopping(stoppingCase, entrance, static_cast<double>(layer.thickness));
      layer.stopping.range = builtin.range;
      // No exit energy means that the ions stop in this layer, and without one the next layer
      // would have no entrance energy.
      if (!builtin.exitEnergy) {
        failBeyondRange(inputs, i, entrance, builtin.range);
        return;
      }
      layer.stopping.points = builtin.table;
      // Links the layers: if the ions leave this one at 80 MeV/u, the next layer's range and table
      // start from 80, not from the incident energy.
      entrance = *builtin.exitEnergy;
    }
    // The case reports the first layer's range, the one that belongs to the incident energy.
    inputs.stopping.range = inputs.layers.front().stopping.range;
  }

  // Builds the refusal for a layer that stops the ions. The thickness setting is read without a
  // test, since a layer without one has been refused long before.
  void failBeyondRange(const CaseInputs& inputs, size_t layer, double entrance, double range) {
    const TargetInputs& target = inputs.layers[layer];
    const TargetSettings& given = settings_.layers.empty() ? settings_.target : settings_.layers[layer];
    // An element is named in full from the table, as its target.name is only the symbol.
    const std::string material =
        target.form == TargetForm::kElement ? elementByZ(target.elements.front().Z)->name : target.name;
    const std::string where = inputs.layers.size() > 1 ? "layer " + std::to_string(layer + 1) + ", " : "";
    fail(ProblemKind::kRefusedByModel, given.thickness->origin,
         shortestText(target.thickness) + " mg/cm², beyond the range of " + elementByZ(inputs.projectile.Z)->symbol +
             " at " + shortestText(static_cast<float>(entrance)) + " MeV/u in " + where + material + ", " +
             significantText(range, 4) + " mg/cm² (the ions stop inside the target)",
         "a thickness below the range");
  }

  // The straight stopping line through the two points divides by E2 - E1 and S2 - S1, and the
  // refresh interval by the stopping power at the incident energy.
  void checkStoppingLine(const StoppingPoint& p1, const StoppingPoint& p2, float energy, const std::string& origin) {
    // The checks build on each other: the points must lie in range, then differ, and only then is
    // the line evaluated, as equal energies would divide by zero in stoppingAt.
    const std::string found = "[[" + shortestText(p1.energy) + ", " + shortestText(p1.stoppingPower) + "], [" +
                              shortestText(p2.energy) + ", " + shortestText(p2.stoppingPower) + "]]";
    if (!inStoppingRanges(p1) || !inStoppingRanges(p2)) {
      fail(ProblemKind::kRefusedByModel, origin, found, "two points of " + stoppingRangesText());
      return;
    }
    if (p1.energy == p2.energy || p1.stoppingPower == p2.stoppingPower) {
      fail(ProblemKind::kRefusedByModel, origin, found, "two points that differ in energy and in stopping power");
      return;
    }
    // Two valid points do not make a valid line everywhere: (10, 2) and (20, 1) extended to 45
    // MeV/u give 2 + 35 · (−1) / 10 = −1.5, which is refused.
    const float atIncidentEnergy = stoppingAt(p1, p2, energy);
    if (!inStoppingRange(atIncidentEnergy)) {
      fail(ProblemKind::kRefusedByModel, origin,
           found + ", whose line gives a stopping power of " + shortestText(atIncidentEnergy) +
               " MeV/(mg/cm²) at the incident energy",
           "points whose line gives 1e-06 to 1000 MeV/(mg/cm²) at the incident energy");
    }
  }

  // The calculation's own checks of its inputs (the ladder of steps among them), with their
  // console lines as the message.
  void checkCalculationAccepts(const CaseInputs& inputs) {
    // The console gets an empty input, so a prompt would meet the end of the stream instead of
    // waiting for a user, and its output goes to a string. Only the recorded lines are used.
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    std::string lines;
    console.recordLines(&lines);
    // Stops at the first refused layer, so the lines end with that layer's refusal.
    bool accepted = true;
    for (size_t layer = 0; layer < inputs.layers.size() && accepted; ++layer) {
      accepted = runInputsAcceptable(calculationInputsOf(inputs, layer), console);
    }
    if (accepted) return;
    // The refusal lines without their frame, blanks run together (a long line wraps).
    std::string refusals;
    // The recorded lines are in code page 437, while messages such as those with µ and ² are not,
    // so they are converted before being taken apart.
    std::istringstream recorded(fromCodePage437(lines));
    for (std::string word; recorded >> word;) {
      // Words made up only of asterisks are the frame and are skipped; the others are joined by
      // one blank, so "** step  too small **" becomes "step too small".
      if (word.find_first_not_of('*') != std::string::npos) refusals += (refusals.empty() ? "" : " ") + word;
    }
    // Cuts the advice to try again, which suits a dialogue but not a case. If the phrase is not
    // there, find gives npos and the whole text stays.
    refusals = refusals.substr(0, refusals.find(" try again with corrected values"));
    // Assigned without the test in fail(), because the caller runs this check only while no
    // problem is recorded.
    problem_ = Problem{ProblemKind::kRefusedByModel,
                       (settings_.source.empty() ? "the case" : settings_.source) + ": the calculation refuses it: " +
                           refusals};
  }

  // Entries without a setting keep the factor already in the inputs. A factor of 0 is accepted and
  // removes that cross section; negative values and NaN are refused.
  void resolveFactors(std::array<float, kReferenceEntries>& factors) {
    for (size_t entry = 0; entry < factors.size(); ++entry) {
      const Setting<float>& factor = settings_.factors[entry];
      if (!factor) {
        continue;
      }
      if (!(factor->value >= 0.0f)) {
        fail(ProblemKind::kInvalidInput, factor->origin, shortestText(factor->value),
             "a scale factor of 0 or more (1 keeps the computed cross section)");
      }
      factors[entry] = factor->value;
    }
  }

  // Not owned; see the constructor.
  const CaseSettings& settings_;
  // Empty until the first problem, which is then never replaced; resolve() and makeup() return it
  // instead of a result.
  std::optional<Problem> problem_;
};

}  // namespace

// Takes the text as an atomic number only if all of it is one: "54" sets z, while "54Fe" or a
// number too large for int32_t goes to element and is refused there as an unknown symbol. The
// range of the number is not checked here.
void nameBody(const std::string& text, const std::string& origin, BodySettings& body) {
  int32_t Z = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Z);
  if (error == std::errc() && end == text.data() + text.size()) {
    body.z = Given<int32_t>{Z, origin};
  } else {
    body.element = Given<std::string>{text, origin};
  }
}

// Works on its own copy of the file's settings and returns it. The options' layers are not read: a
// target option over a file with [[layer]] entries lands in file.target, and resolveLayers refuses
// the two together.
CaseSettings withOverrides(CaseSettings file, const CaseSettings& options) {
  overrideBody(file.projectile, options.projectile);
  overrideTarget(file.target, options.target);
  take(file.charge, options.charge);
  take(file.energy, options.energy);
  take(file.minStep, options.minStep);
  take(file.maxStep, options.maxStep);
  take(file.relative, options.relative);
  take(file.absolute, options.absolute);
  // The three sources are replaced as a group, so a table from the options does not end up beside
  // points from the file, which onlyOneStoppingSource would refuse.
  if (options.stoppingPoints || options.stoppingTable || options.stoppingModel) {
    // The file's charge makes sense only with the built-in model. It is kept when the options ask
    // for that model and dropped when they bring another source, where resolveStoppingCharge would
    // refuse it.
    const bool builtin = options.stoppingModel && equalIgnoringCase(options.stoppingModel->value, "builtin");
    file.stoppingPoints = options.stoppingPoints;
    file.stoppingTable = options.stoppingTable;
    file.stoppingModel = options.stoppingModel;
    if (!builtin) {
      file.stoppingCharge.reset();
    }
  }
  // After the reset above, so that a charge from the options is kept in every case and is judged
  // by the Resolver.
  take(file.stoppingCharge, options.stoppingCharge);
  // Factors are overridden one by one; an entry the options leave out keeps the file's value.
  for (size_t entry = 0; entry < file.factors.size(); ++entry) {
    take(file.factors[entry], options.factors[entry]);
  }
  take(file.classic, options.classic);
  take(file.fullReport, options.fullReport);
  return file;
}

// Energy 0 is excluded while the highest energy is allowed; a NaN in either value fails.
bool inStoppingRanges(const StoppingPoint& point) {
  return point.energy > 0.0f && point.energy <= kHighestEnergy && inStoppingRange(point.stoppingPower);
}

// Spells out the limits that inStoppingRanges tests; the numbers are typed in, so both have to
// change together.
std::string stoppingRangesText() {
  return "energies above 0 and at most 1e+05 MeV/u, stopping powers of 1e-06 to 1000 MeV/(mg/cm²)";
}

// Tells whether a target was given at all, even by a lone thickness; the target's stopping
// settings do not count.
bool TargetSettings::any() const {
  return namesTarget(*this) || mass || density || pressure || temperature || thickness;
}

// Decides what a bare name means, from the strictest reading to the loosest: a number or an
// exactly spelled symbol, then a material, then a symbol spelled otherwise that is no valid
// formula, then a formula. The order lets "Co" be cobalt, while "CO", which is not the symbol as
// spelled, can still be read as a formula.
void putTargetName(const Given<std::string>& name, TargetSettings& target) {
  const std::string& text = name.value;
  int32_t Z = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Z);
  const bool number = error == std::errc() && end == text.data() + text.size();
  const Element* element = elementBySymbol(text);
  if (number || (element != nullptr && text == element->symbol)) {
    nameBody(text, name.origin, target);
  } else if (materialNamed(text) != nullptr) {
    target.material = name;
  } else if (element != nullptr && std::holds_alternative<Problem>(formulaComposition(text, name.origin))) {
    target.element = name;
  } else {
    // Also takes text that fits nothing; resolveComposition reports it when the formula fails to
    // parse.
    target.formula = name;
  }
}

// Passes mass fractions, which the stopping model works with, not the atom fractions
// calculationInputsOf hands to the calculation.
std::vector<TargetComponent> stoppingTarget(const TargetInputs& target) {
  std::vector<TargetComponent> components;
  for (const TargetElement& element : target.elements) components.push_back({element.Z, element.massFraction});
  return components;
}

// A layer's own stopping powers go before the case's, and kOff in a layer means that it has none.
// The reference points into `inputs` and is valid only as long as they are.
const StoppingInputs& layerStopping(const CaseInputs& inputs, size_t layer) {
  const StoppingInputs& own = inputs.layers[layer].stopping;
  return own.model != StoppingModel::kOff ? own : inputs.stopping;
}

// Layers of different density can simply be added, because each thickness is an areal density in
// mg/cm².
float totalThickness(const CaseInputs& inputs) {
  float total = 0.0f;
  for (const TargetInputs& layer : inputs.layers) total += layer.thickness;
  return total;
}

// With 28 electrons at most, uranium (92) starts at 64, while for Z up to 28 the bound is 0, the
// neutral atom.
int32_t lowestCharge(int32_t ZP) { return std::max(0, ZP - kMostElectrons); }

// The remark on the electrons appears only where that limit, and not 0, sets the lower bound.
std::string chargeRange(int32_t ZP) {
  return "from " + std::to_string(lowestCharge(ZP)) + " to " + std::to_string(ZP) +
         (lowestCharge(ZP) > 0 ? " (the model follows at most 28 electrons)" : "");
}

Outcome<CaseInputs> resolveCase(const CaseSettings& settings) { return Resolver(settings).resolve(); }

// Reads the name by the rules of putTargetName and resolves only the composition, against empty
// case settings. The name's origin serves as the key in messages.
Outcome<TargetMakeup> targetNamed(const Given<std::string>& name) {
  TargetSettings settings;
  putTargetName(name, settings);
  return Resolver(CaseSettings{}).makeup(settings, name.origin);
}

// Fills the classic record for one layer of resolved inputs; `layer` must be a valid index. The
// energy is the incident one for every layer, not the energy at the layer's entrance.
RunParameters runParameters(const CaseInputs& inputs, size_t layer) {
  RunParameters params;
  params.projectileCharge = static_cast<float>(inputs.projectile.charge);
  params.projectileZ = static_cast<float>(inputs.projectile.Z);
  params.projectileMass = inputs.projectile.mass;
  const TargetInputs& target = inputs.layers[layer];
  // The record has room for one element, so a compound shows its first here together with its mean
  // mass; calculationInputsOf adds the full list.
  params.targetZ = static_cast<float>(target.elements.front().Z);
  params.targetMass = target.mass;
  params.energy = inputs.projectile.energy;
  params.targetDensity = target.density;
  params.maxThickness = target.thickness;
  const StoppingInputs& stopping = layerStopping(inputs, layer);
  if (stopping.model != StoppingModel::kOff) {
    // The record holds two points, so a table is represented by its segment for the incident
    // energy, while two given points are passed on in their order.
    const auto [p1, p2] = stopping.model != StoppingModel::kTwoPoints
                              ? stoppingSegment(stopping.points, inputs.projectile.energy)
                              : std::array<StoppingPoint, 2>{stopping.points[0], stopping.points[1]};
    params.E1 = p1.energy;
    params.S1 = p1.stoppingPower;
    params.E2 = p2.energy;
    params.S2 = p2.stoppingPower;
    // Set only with points present, so with the energy loss off the correction and the four values
    // keep their initial state.
    params.stoppingCorrection = 1;
  }
  params.minStep = inputs.minStep;
  params.maxStep = inputs.maxStep;
  params.erel = inputs.erel;
  params.erabs = inputs.erabs;
  params.fullReport = inputs.fullReport ? 1 : 0;
  params.linesPerPage = kLinesPerPage;
  return params;
}

// Builds what the calculation takes for one layer: the classic record first, then what that record
// cannot hold, namely all rows of a table and all elements of a compound.
CalculationInputs calculationInputsOf(const CaseInputs& inputs, size_t layer) {
  CrossSectionSet factors;
  factors.userFactor = inputs.userFactor;
  CalculationInputs calculation = calculationInputs(runParameters(inputs, layer), factors);
  // The energy loss of the layer: its own line or table, the built-in model's table for its
  // material, or the case's; a table with every row (the classic record holds two).
  const StoppingInputs& stopping = layerStopping(inputs, layer);
  // Two given points need nothing more, as the classic record already carries them in full.
  if (stopping.model == StoppingModel::kTable || stopping.model == StoppingModel::kBuiltin) {
    calculation.stopping.points = stopping.points;
  }
  const TargetInputs& target = inputs.layers[layer];
  // A target of one element is fully described by targetZ and targetMass, so its component list
  // stays as it is.
  if (target.form != TargetForm::kElement) {
    for (const TargetElement& element : target.elements) {
      calculation.targetComponents.push_back({static_cast<float>(element.Z), element.atomFraction});
    }
  }
  calculation.onStandardLadder = true;
  return calculation;
}

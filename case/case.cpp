#include "case/case.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "case/elements.h"
#include "case/stopping_table.h"
#include "case/strings.h"
#include "input/input_checks.h"
#include "text/text_format.h"

namespace {

template <typename T>
void take(Setting<T>& into, const Setting<T>& from) {
  if (from) {
    into = from;
  }
}

// The atomic number a body's settings name, or 0 when they name none that is known.
int32_t namedZ(const BodySettings& body) {
  if (body.z) {
    return body.z->value;
  }
  const Element* element = body.element ? elementBySymbol(body.element->value) : nullptr;
  return element != nullptr ? element->Z : 0;
}

void overrideBody(BodySettings& file, const BodySettings& options, Setting<float>* fileDensity) {
  if (options.element || options.z) {
    const bool sameElement = namedZ(file) != 0 && namedZ(file) == namedZ(options);
    file.element = options.element;
    file.z = options.z;
    if (!sameElement) {
      file.mass.reset();
      if (fileDensity != nullptr) {
        fileDensity->reset();
      }
    }
  }
  take(file.mass, options.mass);
}

constexpr const char* kMassRange = "a mass of 1 to 300 u";

// The stopping power at the energy on the straight line through two points, as the calculation
// computes it.
float stoppingAt(const StoppingPoint& p1, const StoppingPoint& p2, float energy) {
  return p1.stoppingPower + (energy - p1.energy) * (p2.stoppingPower - p1.stoppingPower) / (p2.energy - p1.energy);
}

bool inStoppingRange(float stoppingPower) {
  return stoppingPower >= kLowestStoppingPower && stoppingPower <= kHighestStoppingPower;
}

// Resolves the settings in the order of the case file, stopping at the first problem.
class Resolver {
 public:
  explicit Resolver(const CaseSettings& settings) : settings_(settings) {}

  Outcome<CaseInputs> resolve() {
    CaseInputs inputs;
    if (const Element* projectile = element(settings_.projectile, "projectile")) {
      resolveProjectile(*projectile, inputs.projectile);
    }
    if (const Element* target = element(settings_.target, "target")) {
      resolveTarget(*target, inputs.target);
    }
    resolveSteps(inputs);
    inputs.erel = tolerance(settings_.relative, kDefaultRelative, kLowestRelativeTolerance, kHighestCaseRelative,
                            "1.2e-07 to 0.01 (single precision reaches no smaller relative error; above 0.01 the "
                            "fractions no longer sum to 100 %)");
    inputs.erabs = tolerance(settings_.absolute, kDefaultAbsolute, 0.0f, kHighestCaseAbsolute,
                             "0 to 0.001 (above it the fractions no longer sum to 100 %)");
    resolveStopping(inputs);
    resolveFactors(inputs.userFactor);
    inputs.classic = settings_.classic ? settings_.classic->value : false;
    inputs.fullReport = settings_.fullReport ? settings_.fullReport->value : true;
    if (!problem_) checkCalculationAccepts(inputs);
    if (problem_) {
      return *problem_;
    }
    return inputs;
  }

 private:
  void fail(ProblemKind kind, const std::string& where, const std::string& found, const std::string& accepted) {
    if (!problem_) {
      problem_ = problemAt(kind, where, found, accepted);
    }
  }

  // Where a missing key would have been given.
  std::string missingWhere(const std::string& key) const {
    return settings_.source.empty() ? key : settings_.source + ": " + key;
  }

  void failMissing(const std::string& key, const std::string& accepted) {
    fail(ProblemKind::kInvalidInput, missingWhere(key), "nothing", accepted);
  }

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

  void resolveProjectile(const Element& element, ProjectileInputs& projectile) {
    projectile.Z = element.Z;
    projectile.charge = charge(element);
    projectile.mass = inRange(settings_.projectile.mass, static_cast<float>(element.isotopeMass), kLowestMass,
                              kHighestMass, kMassRange);
    projectile.energy = required(settings_.energy, "projectile.energy", "the incident energy in MeV/u, 0.01 to 1e+05");
    if (settings_.energy && !(projectile.energy >= kLowestEnergy && projectile.energy <= kHighestEnergy)) {
      fail(ProblemKind::kRefusedByModel, settings_.energy->origin, shortestText(projectile.energy),
           "an energy of 0.01 MeV/u (the lowest the cross-section models take) to 1e+05 MeV/u (above it the "
           "single-precision kinematics lose their digits)");
    }
  }

  int32_t charge(const Element& element) {
    if (!settings_.charge) {
      failMissing("projectile.charge", "the incident charge, a whole number from " +
                                           std::to_string(lowestCharge(element.Z)) + " to " + std::to_string(element.Z));
      return 0;
    }
    const int32_t q = settings_.charge->value;
    if (q < 0 || q > element.Z) {
      fail(ProblemKind::kRefusedByModel, settings_.charge->origin, std::to_string(q),
           "a charge from 0 to the projectile's atomic number " + std::to_string(element.Z));
    } else if (q < lowestCharge(element.Z)) {
      fail(ProblemKind::kRefusedByModel, settings_.charge->origin,
           std::to_string(q) + ", which leaves " + std::to_string(element.Z - q) + " electrons on " + element.symbol,
           "a charge from " + std::to_string(lowestCharge(element.Z)) + " to " + std::to_string(element.Z) +
               " (the model follows at most 28 electrons)");
    }
    return q;
  }

  void resolveTarget(const Element& element, TargetInputs& target) {
    target.Z = element.Z;
    target.mass = inRange(settings_.target.mass, static_cast<float>(defaultTargetMass(element)), kLowestMass,
                          kHighestMass, kMassRange);
    if (settings_.density || element.density) {
      target.density = inRange(settings_.density, static_cast<float>(element.density.value_or(0.0)), kLowestDensity,
                               kHighestDensity, "a density of 1e-10 g/cm³ (a rarefied gas) to 30 g/cm³ (the densest "
                               "element, osmium, has 22.6)");
    } else {
      failMissing("target.density", std::string("the density in g/cm³ (the element table has none for ") +
                                        element.name + ")");
    }
    target.thickness =
        required(settings_.thickness, "target.thickness", "the target thickness in mg/cm², above 0 and at most 1e+04");
    if (settings_.thickness && !(target.thickness > 0.0f && target.thickness <= kHighestThickness)) {
      fail(ProblemKind::kRefusedByModel, settings_.thickness->origin, shortestText(target.thickness),
           "a thickness above 0 and at most 1e+04 mg/cm² (10 g/cm², beyond the range of any ion the model takes)");
    }
  }

  // The thickness steps: positive, the minimum not above the maximum nor above the target.
  void resolveSteps(CaseInputs& inputs) {
    inputs.minStep = positive(settings_.minStep, kDefaultMinStep, "a positive step in µg/cm²");
    inputs.maxStep = positive(settings_.maxStep, kDefaultMaxStep, "a positive step in µg/cm²");
    const Setting<float>& blamed = settings_.minStep ? settings_.minStep : settings_.maxStep;
    if (blamed && !(inputs.minStep <= inputs.maxStep)) {
      fail(ProblemKind::kInvalidInput, blamed->origin,
           "a minimum step of " + shortestText(inputs.minStep) + " above the maximum step of " +
               shortestText(inputs.maxStep) + " µg/cm²",
           "a minimum step at most the maximum step");
    }
    // The default minimum step counts too: a foil thinner than it would be reported after it.
    const float target = inputs.target.thickness * 1000.0f;
    const Setting<float>& thin = settings_.minStep ? settings_.minStep : settings_.thickness;
    if (thin && target > 0.0f && !(inputs.minStep <= target)) {
      fail(ProblemKind::kInvalidInput, thin->origin,
           "a minimum step of " + shortestText(inputs.minStep) + " µg/cm²" + (settings_.minStep ? "" : " (the default)") +
               " in a target of " + shortestText(target) + " µg/cm²",
           "a minimum step at most the target thickness (the first output thickness is the minimum step)");
    }
  }

  float required(const Setting<float>& setting, const std::string& key, const std::string& accepted) {
    if (!setting) {
      failMissing(key, accepted);
      return 0.0f;
    }
    return setting->value;
  }

  // A value the calculation refuses outside [lowest, highest].
  float inRange(const Setting<float>& setting, float fallback, float lowest, float highest, const std::string& accepted) {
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
    if (setting && !(setting->value >= lowest && setting->value <= highest)) {
      fail(ProblemKind::kInvalidInput, setting->origin, shortestText(setting->value), accepted);
    }
    return setting ? setting->value : fallback;
  }

  void resolveStopping(CaseInputs& inputs) {
    StoppingInputs& stopping = inputs.stopping;
    if (settings_.stoppingPoints) {
      const auto& [p1, p2] = settings_.stoppingPoints->value;
      stopping.model = StoppingModel::kTwoPoints;
      stopping.points = {p1, p2};
      checkStoppingLine(p1, p2, inputs.projectile.energy, settings_.stoppingPoints->origin);
    } else if (settings_.stoppingTable) {
      auto table = readStoppingTable(settings_.stoppingTable->value, settings_.stoppingTable->origin);
      if (const Problem* problem = std::get_if<Problem>(&table)) {
        if (!problem_) {
          problem_ = *problem;
        }
        return;
      }
      stopping.model = StoppingModel::kTable;
      stopping.points = std::get<std::vector<StoppingPoint>>(std::move(table));
      stopping.table = settings_.stoppingTable->value;
      // Beyond its rows the table's end segments are extended, which may leave the range.
      const auto [low, high] = stoppingSegment(stopping.points, inputs.projectile.energy);
      const float atIncidentEnergy = stoppingAt(low, high, inputs.projectile.energy);
      if (!inStoppingRange(atIncidentEnergy)) {
        fail(ProblemKind::kRefusedByModel, settings_.stoppingTable->origin,
             "a table whose line gives " + shortestText(atIncidentEnergy) + " MeV/(mg/cm²) at the incident energy",
             "a table that gives 1e-06 to 1000 MeV/(mg/cm²) at the incident energy");
      }
    }
  }

  // The straight stopping line through the two points divides by E2 - E1 and S2 - S1, and the
  // refresh interval by the stopping power at the incident energy.
  void checkStoppingLine(const StoppingPoint& p1, const StoppingPoint& p2, float energy, const std::string& origin) {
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
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    std::string lines;
    console.recordLines(&lines);
    if (runInputsAcceptable(calculationInputsOf(inputs), console)) return;
    // The refusal lines without their frame, blanks run together (a long line wraps).
    std::string refusals;
    std::istringstream recorded(fromCodePage437(lines));
    for (std::string word; recorded >> word;) {
      if (word.find_first_not_of('*') != std::string::npos) refusals += (refusals.empty() ? "" : " ") + word;
    }
    refusals = refusals.substr(0, refusals.find(" try again with corrected values"));
    problem_ = Problem{ProblemKind::kRefusedByModel,
                       (settings_.source.empty() ? "the case" : settings_.source) + ": the calculation refuses it: " +
                           refusals};
  }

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

  const CaseSettings& settings_;
  std::optional<Problem> problem_;
};

}  // namespace

void nameBody(const std::string& text, const std::string& origin, BodySettings& body) {
  int32_t Z = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Z);
  if (error == std::errc() && end == text.data() + text.size()) {
    body.z = Given<int32_t>{Z, origin};
  } else {
    body.element = Given<std::string>{text, origin};
  }
}

CaseSettings withOverrides(CaseSettings file, const CaseSettings& options) {
  overrideBody(file.projectile, options.projectile, nullptr);
  overrideBody(file.target, options.target, &file.density);
  take(file.charge, options.charge);
  take(file.energy, options.energy);
  take(file.density, options.density);
  take(file.thickness, options.thickness);
  take(file.minStep, options.minStep);
  take(file.maxStep, options.maxStep);
  take(file.relative, options.relative);
  take(file.absolute, options.absolute);
  if (options.stoppingPoints || options.stoppingTable) {
    file.stoppingPoints = options.stoppingPoints;
    file.stoppingTable = options.stoppingTable;
  }
  for (size_t entry = 0; entry < file.factors.size(); ++entry) {
    take(file.factors[entry], options.factors[entry]);
  }
  take(file.classic, options.classic);
  take(file.fullReport, options.fullReport);
  return file;
}

bool inStoppingRanges(const StoppingPoint& point) {
  return point.energy > 0.0f && point.energy <= kHighestEnergy && inStoppingRange(point.stoppingPower);
}

std::string stoppingRangesText() {
  return "energies above 0 and at most 1e+05 MeV/u, stopping powers of 1e-06 to 1000 MeV/(mg/cm²)";
}

CalculationInputs calculationInputsOf(const CaseInputs& inputs) {
  CrossSectionSet factors;
  factors.userFactor = inputs.userFactor;
  CalculationInputs calculation = calculationInputs(runParameters(inputs), factors);
  if (inputs.stopping.model == StoppingModel::kTable) calculation.stopping.points = inputs.stopping.points;
  calculation.onStandardLadder = true;
  return calculation;
}

int32_t lowestCharge(int32_t ZP) { return std::max(0, ZP - kMostElectrons); }

Outcome<CaseInputs> resolveCase(const CaseSettings& settings) { return Resolver(settings).resolve(); }

RunParameters runParameters(const CaseInputs& inputs) {
  RunParameters params;
  params.projectileCharge = static_cast<float>(inputs.projectile.charge);
  params.projectileZ = static_cast<float>(inputs.projectile.Z);
  params.projectileMass = inputs.projectile.mass;
  params.targetZ = static_cast<float>(inputs.target.Z);
  params.targetMass = inputs.target.mass;
  params.energy = inputs.projectile.energy;
  params.targetDensity = inputs.target.density;
  params.maxThickness = inputs.target.thickness;
  if (inputs.stopping.model != StoppingModel::kOff) {
    const auto [p1, p2] = inputs.stopping.model == StoppingModel::kTable
                              ? stoppingSegment(inputs.stopping.points, inputs.projectile.energy)
                              : std::array<StoppingPoint, 2>{inputs.stopping.points[0], inputs.stopping.points[1]};
    params.E1 = p1.energy;
    params.S1 = p1.stoppingPower;
    params.E2 = p2.energy;
    params.S2 = p2.stoppingPower;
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

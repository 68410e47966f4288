#include "case/case.h"

#include <algorithm>
#include <charconv>

#include "case/builtin_stopping.h"
#include "case/elements.h"
#include "case/stopping_table.h"
#include "case/strings.h"
#include "input/input_checks.h"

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
    inputs.minStep = positive(settings_.minStep, kDefaultMinStep, "a positive step in µg/cm²");
    inputs.maxStep = positive(settings_.maxStep, kDefaultMaxStep, "a positive step in µg/cm²");
    inputs.erel = tolerance(settings_.relative, kDefaultRelative, kLowestRelativeTolerance, kHighestRelativeTolerance,
                            "1.2e-07 to 0.1 (single precision reaches no smaller relative error)");
    inputs.erabs = tolerance(settings_.absolute, kDefaultAbsolute, 0.0f, kHighestAbsoluteTolerance, "0 to 0.1");
    resolveStopping(inputs);
    resolveFactors(inputs.userFactor);
    inputs.classic = settings_.classic ? settings_.classic->value : false;
    inputs.fullReport = settings_.fullReport ? settings_.fullReport->value : true;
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
    projectile.mass = positive(settings_.projectile.mass, static_cast<float>(element.isotopeMass), "a positive mass in u");
    projectile.energy = required(settings_.energy, "projectile.energy", "the incident energy in MeV/u, at least 0.01");
    if (settings_.energy && !(projectile.energy >= kLowestEnergy)) {
      fail(ProblemKind::kRefusedByModel, settings_.energy->origin, shortestText(projectile.energy),
           "an energy of at least 0.01 MeV/u, the lowest the cross-section models take");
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
    target.mass = positive(settings_.target.mass, static_cast<float>(defaultTargetMass(element)), "a positive mass in u");
    if (settings_.density || element.density) {
      target.density = positive(settings_.density, static_cast<float>(element.density.value_or(0.0)),
                                "a positive density in g/cm³");
    } else {
      failMissing("target.density", std::string("the density in g/cm³ (the element table has none for ") +
                                        element.name + ")");
    }
    target.thickness = required(settings_.thickness, "target.thickness", "the target thickness in mg/cm², above 0");
    if (settings_.thickness && !(target.thickness > 0.0f)) {
      fail(ProblemKind::kRefusedByModel, settings_.thickness->origin, shortestText(target.thickness),
           "a thickness above 0 mg/cm²");
    }
  }

  float required(const Setting<float>& setting, const std::string& key, const std::string& accepted) {
    if (!setting) {
      failMissing(key, accepted);
      return 0.0f;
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
    if (!onlyOneStoppingSource()) {
      return;
    }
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
    } else if (!resolveStoppingModel(stopping)) {
      return;
    }
    resolveStoppingCharge(stopping);
    if (stopping.model == StoppingModel::kBuiltin && !problem_) {
      resolveBuiltinStopping(inputs);
    }
  }

  // The model without points or a table: the built-in one unless switched off.
  bool resolveStoppingModel(StoppingInputs& stopping) {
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
      fail(ProblemKind::kInvalidInput, charge.origin, "\"" + charge.value + "\"",
           kEffectiveChargeNames);
    }
  }

  // The built-in model's table from below the exit energy up to the incident one, and its range
  // at the incident energy; refused when the model does not reach the incident energy or the ions
  // would stop inside the target.
  void resolveBuiltinStopping(CaseInputs& inputs) {
    StoppingInputs& stopping = inputs.stopping;
    const double energy = static_cast<double>(inputs.projectile.energy);
    if (energy > kHighestStoppingEnergy) {
      fail(ProblemKind::kRefusedByModel, settings_.energy->origin,
           shortestText(inputs.projectile.energy) + " MeV/u with the built-in stopping model",
           "an energy up to 1000 MeV/u, as far as the model reaches; above it give [stopping] points or a table, "
           "or switch the energy loss off (model = \"off\", --stopping off)");
      return;
    }
    // The projectile, its mass, the target and the thickness have passed their checks, which the
    // model's are not stricter than.
    const StoppingCase stoppingCase =
        *builtinStoppingCase(inputs.projectile.Z, static_cast<double>(inputs.projectile.mass),
                             targetComponents(inputs.target), stopping.charge);
    const std::optional<BuiltinStopping> builtin =
        builtinStopping(stoppingCase, energy, static_cast<double>(inputs.target.thickness));
    stopping.range = builtin->range;
    if (!builtin->exitEnergy) {
      fail(ProblemKind::kRefusedByModel, settings_.thickness->origin,
           shortestText(inputs.target.thickness) + " mg/cm², beyond the range of " +
               elementByZ(inputs.projectile.Z)->symbol + " at " + shortestText(inputs.projectile.energy) +
               " MeV/u in " + elementByZ(inputs.target.Z)->name + ", " + significantText(builtin->range, 4) +
               " mg/cm² (the ions stop inside the target)",
           "a thickness below the range");
      return;
    }
    stopping.points = builtin->table;
  }

  // The target as the stopping model takes it: its elements with their mass fractions.
  static std::vector<TargetComponent> targetComponents(const TargetInputs& target) { return {{target.Z, 1.0}}; }

  // The straight stopping line through the two points divides by E2 - E1 and S2 - S1, and the
  // refresh interval by the stopping power at the incident energy.
  void checkStoppingLine(const StoppingPoint& p1, const StoppingPoint& p2, float energy, const std::string& origin) {
    const std::string found = "[[" + shortestText(p1.energy) + ", " + shortestText(p1.stoppingPower) + "], [" +
                              shortestText(p2.energy) + ", " + shortestText(p2.stoppingPower) + "]]";
    if (p1.energy == p2.energy || p1.stoppingPower == p2.stoppingPower) {
      fail(ProblemKind::kRefusedByModel, origin, found, "two points that differ in energy and in stopping power");
      return;
    }
    const float atIncidentEnergy =
        p1.stoppingPower + (energy - p1.energy) * (p2.stoppingPower - p1.stoppingPower) / (p2.energy - p1.energy);
    if (atIncidentEnergy == 0.0f) {
      fail(ProblemKind::kRefusedByModel, origin, found + ", whose line gives a stopping power of 0 at the incident energy",
           "points whose line does not vanish at the incident energy");
    }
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
  if (options.stoppingPoints || options.stoppingTable || options.stoppingModel) {
    const bool builtin = options.stoppingModel && equalIgnoringCase(options.stoppingModel->value, "builtin");
    file.stoppingPoints = options.stoppingPoints;
    file.stoppingTable = options.stoppingTable;
    file.stoppingModel = options.stoppingModel;
    if (!builtin) {
      file.stoppingCharge.reset();
    }
  }
  take(file.stoppingCharge, options.stoppingCharge);
  for (size_t entry = 0; entry < file.factors.size(); ++entry) {
    take(file.factors[entry], options.factors[entry]);
  }
  take(file.classic, options.classic);
  take(file.fullReport, options.fullReport);
  return file;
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
    const auto [p1, p2] = inputs.stopping.model != StoppingModel::kTwoPoints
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

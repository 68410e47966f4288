#include "analysis/summary.h"

#include <cstdlib>

#include "case/builtin_stopping.h"
#include "case/elements.h"
#include "case/reference_entries.h"
#include "case/strings.h"
#include "analysis/summary_json.h"
#include "analysis/validity.h"

double jsonNumber(float value) { return std::strtod(shortestText(value).c_str(), nullptr); }

namespace {

Json pointsJson(const std::vector<StoppingPoint>& points) {
  Json list = Json::array();
  for (const StoppingPoint& point : points) {
    list.push_back({jsonNumber(point.energy), jsonNumber(point.stoppingPower)});
  }
  return list;
}

// The [stopping] keys as used: the model with its charge, or the points or table that replace it.
Json stoppingJson(const StoppingInputs& stopping) {
  switch (stopping.model) {
    case StoppingModel::kBuiltin: return {{"model", "builtin"}, {"charge", effectiveChargeName(stopping.charge)}};
    case StoppingModel::kTwoPoints: return {{"points", pointsJson(stopping.points)}};
    case StoppingModel::kTable: return {{"table", stopping.table}, {"points", pointsJson(stopping.points)}};
    case StoppingModel::kOff: break;
  }
  return {{"model", "off"}};
}

EnergyLoss energyLoss(const CaseInputs& inputs, const ThicknessRow& exit) {
  EnergyLoss energy;
  energy.exit = exit.energy;
  energy.lost = inputs.projectile.energy - exit.energy;
  energy.lostPercent = 100.0f * energy.lost / inputs.projectile.energy;
  energy.range = inputs.stopping.range;
  return energy;
}

Json rangeJson(const std::optional<double>& range) {
  return range ? Json(jsonNumber(static_cast<float>(*range))) : Json(nullptr);
}

// "Energy after the target 13.62 MeV/u: 6.38 MeV/u lost (31.9 %); range in Carbon 49.15 mg/cm²".
std::string energyText(const RunSummary& summary) {
  if (summary.inputs.stopping.model == StoppingModel::kOff) {
    return "Energy loss not followed (stopping model off): the energy stays the incident one\n";
  }
  const EnergyLoss& energy = summary.energy;
  std::string text = "Energy after the target " + fixedText(static_cast<double>(energy.exit), 3) + " MeV/u: " +
                     fixedText(static_cast<double>(energy.lost), 3) + " MeV/u lost (" +
                     fixedText(static_cast<double>(energy.lostPercent), 2) + " %)";
  if (energy.range) {
    text += "; range in " + std::string(elementByZ(summary.inputs.target.Z)->name) + " " +
            significantText(*energy.range, 4) + " mg/cm²";
  }
  return text + "\n";
}

Json exitJson(const RunSummary& summary) {
  const int32_t ZP = summary.inputs.projectile.Z;
  Json fractions = Json::object();
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    fractions[std::to_string(q)] = jsonNumber(summary.exit.fractions[static_cast<size_t>(ZP - q)]);
  }
  return {{"thickness_ug_cm2", jsonNumber(summary.exit.thickness)},
          {"fractions", fractions},
          {"qmean", jsonNumber(static_cast<float>(summary.exitMoments.mean))},
          {"width", jsonNumber(static_cast<float>(summary.exitMoments.width))}};
}

Json thicknessOrNull(const std::optional<float>& thickness) {
  return thickness ? Json(jsonNumber(*thickness)) : Json(nullptr);
}

Json equilibriumJson(const Equilibrium& equilibrium) {
  return {{"thickness_ug_cm2", thicknessOrNull(equilibrium.thickness)},
          {"tolerance_pp", equilibrium.tolerance},
          {"settled_from_ug_cm2", thicknessOrNull(equilibrium.settledFrom)},
          {"reason", equilibrium.reason.empty() ? Json(nullptr) : Json(equilibrium.reason)}};
}

Json maximumJson(const ChargeMaximum& maximum, const char* fractionKey) {
  return {{"charge", maximum.charge},
          {fractionKey, jsonNumber(maximum.fraction)},
          {"thickness_ug_cm2", jsonNumber(maximum.thickness)}};
}

std::string percentText(float fraction) { return fixedText(static_cast<double>(fraction), 2) + " %"; }

std::string thicknessText(float thickness) { return shortestText(thickness) + " µg/cm²"; }

std::string equilibriumText(const Equilibrium& equilibrium) {
  if (equilibrium.thickness) {
    return "Equilibrium: reached at " + thicknessText(*equilibrium.thickness) + " (every fraction within " +
           percentagePointsText(equilibrium.tolerance) + " of the exit distribution from there on)\n";
  }
  return "Equilibrium: not reached (" + equilibrium.reason + ")\n";
}

}  // namespace

Json inputsJson(const CaseInputs& inputs) {
  Json factors = Json::object();
  for (size_t entry = 0; entry < inputs.userFactor.size(); ++entry) {
    factors[kReferenceEntryNames[entry]] = jsonNumber(inputs.userFactor[entry]);
  }
  const ProjectileInputs& p = inputs.projectile;
  const TargetInputs& t = inputs.target;
  return {
      {"projectile", {{"element", elementByZ(p.Z)->symbol}, {"z", p.Z}, {"charge", p.charge},
                      {"mass", jsonNumber(p.mass)}, {"energy", jsonNumber(p.energy)}}},
      {"target", {{"element", elementByZ(t.Z)->symbol}, {"z", t.Z}, {"mass", jsonNumber(t.mass)},
                  {"density", jsonNumber(t.density)}, {"thickness", jsonNumber(t.thickness)}}},
      {"steps", {{"min", jsonNumber(inputs.minStep)}, {"max", jsonNumber(inputs.maxStep)}}},
      {"tolerance", {{"relative", jsonNumber(inputs.erel)}, {"absolute", jsonNumber(inputs.erabs)}}},
      {"stopping", stoppingJson(inputs.stopping)},
      {"cross_sections", factors},
      {"output", {{"classic", inputs.classic}, {"full_report", inputs.fullReport}}},
  };
}

const char* korvelVersion() { return KORVEL_VERSION; }

Outcome<RunSummary> summarizeRun(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows, double tolerance,
                                 std::optional<int32_t> bestCharge) {
  if (rows.empty()) {
    return Problem{ProblemKind::kInvalidInput, "the run has no output thickness to summarise"};
  }
  const int32_t ZP = inputs.projectile.Z;
  RunSummary summary;
  summary.inputs = inputs;
  summary.exit = rows.back();
  summary.energy = energyLoss(inputs, rows.back());
  summary.exitMoments = chargeMoments(rows.back(), ZP);
  summary.equilibrium = findEquilibrium(rows, tolerance);
  summary.chargeStates = chargeStates(rows, ZP);
  if (bestCharge) {
    auto best = bestThickness(rows, ZP, *bestCharge);
    if (const Problem* problem = std::get_if<Problem>(&best)) {
      return *problem;
    }
    summary.best = std::get<ChargeMaximum>(best);
  }
  summary.warnings = validityWarnings(inputs, rows);
  for (const ThicknessRow& row : rows) {
    summary.integratorSteps += row.integratorSteps;
  }
  return summary;
}

std::string summaryJson(const RunSummary& summary) {
  Json states = Json::array();
  for (const ChargeMaximum& state : summary.chargeStates) {
    states.push_back(maximumJson(state, "max_fraction"));
  }
  Json json = {{"version", korvelVersion()},
               {"inputs", inputsJson(summary.inputs)},
               {"final_energy_MeV_u", jsonNumber(summary.energy.exit)},
               {"energy_lost_MeV_u", jsonNumber(summary.energy.lost)},
               {"energy_lost_percent", jsonNumber(summary.energy.lostPercent)},
               {"range_mg_cm2", rangeJson(summary.energy.range)},
               {"exit", exitJson(summary)},
               {"equilibrium", equilibriumJson(summary.equilibrium)},
               {"charge_states", states}};
  if (summary.best) {
    json["best"] = maximumJson(*summary.best, "fraction");
  }
  json["integrator_steps"] = summary.integratorSteps;
  json["warnings"] = summary.warnings;
  return json.dump(2) + "\n";
}

std::string summaryText(const RunSummary& summary) {
  const int32_t ZP = summary.inputs.projectile.Z;
  std::string text = "Charge states after " + thicknessText(summary.exit.thickness) + " of " +
                     elementByZ(summary.inputs.target.Z)->name + ", at " +
                     fixedText(static_cast<double>(summary.exit.energy), 3) + " MeV/u:\n";
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    const float fraction = summary.exit.fractions[static_cast<size_t>(ZP - q)];
    if (fraction > 1.0f) {
      text += "  " + std::to_string(q) + "+  " + percentText(fraction) + "\n";
    }
  }
  text += "Mean charge " + fixedText(summary.exitMoments.mean, 2) + ", width " +
          fixedText(summary.exitMoments.width, 2) + "\n";
  text += energyText(summary);
  text += equilibriumText(summary.equilibrium);
  if (summary.best) {
    text += "Best thickness for " + std::to_string(summary.best->charge) + "+: " +
            thicknessText(summary.best->thickness) + " (" + percentText(summary.best->fraction) + ")\n";
  }
  return text;
}

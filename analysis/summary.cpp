#include "analysis/summary.h"

#include <cstdlib>

#include "case/elements.h"
#include "case/reference_entries.h"
#include "case/strings.h"
#include "analysis/summary_json.h"
#include "analysis/tables.h"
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

Json stoppingJson(const StoppingInputs& stopping) {
  switch (stopping.model) {
    case StoppingModel::kTwoPoints: return {{"points", pointsJson(stopping.points)}};
    case StoppingModel::kTable: return {{"table", stopping.table}, {"points", pointsJson(stopping.points)}};
    default: return nullptr;
  }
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

Json widthOrNull(const std::optional<double>& width) { return width ? Json(*width) : Json(nullptr); }

// "Empirical equilibrium mean charge at 20.000 MeV/u: 34.62 to 35.21" and one line per formula.
std::string empiricalText(const EmpiricalComparison& comparison) {
  const std::string at = "Empirical equilibrium mean charge at " + fixedText(comparison.energy, 3) + " MeV/u";
  const EmpiricalCharges& charges = comparison.charges;
  if (!charges.band) return at + ": no fitted formula covers this ion, target and energy\n";
  std::string text = at + ": " + bandText(*charges.band) + "\n";
  for (const ChargeEstimate& estimate : charges.estimates) {
    text += "  " + std::string(estimate.name) + ": " + fixedText(estimate.meanCharge, 2) +
            (estimate.width ? ", width " + fixedText(*estimate.width, 2) : "") + " (" + std::string(estimate.source) +
            ")\n";
  }
  return text;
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

// What the best thickness does not say by itself: a charge state that never exceeds 1 % in the
// run, or one whose largest fraction is that of the exit (the last row, so the fraction may still
// be rising there); empty otherwise.
std::string bestNote(const RunSummary& summary) {
  const ChargeMaximum& best = *summary.best;
  if (!(best.fraction > kNoticeableFraction)) {
    return std::to_string(best.charge) + "+ never exceeds 1 % in this run";
  }
  if (best.thickness == summary.exit.thickness && summary.exit.thickness > summary.firstThickness) {
    return "still rising at the exit: a thicker target gives more";
  }
  return "";
}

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

Json empiricalJson(const EmpiricalComparison& comparison) {
  Json formulas = Json::array();
  for (const ChargeEstimate& estimate : comparison.charges.estimates) {
    formulas.push_back({{"name", estimate.name},
                        {"source", estimate.source},
                        {"qmean", estimate.meanCharge},
                        {"width", widthOrNull(estimate.width)}});
  }
  const std::optional<ChargeBand>& band = comparison.charges.band;
  return {{"energy_MeV_u", jsonNumber(static_cast<float>(comparison.energy))},
          {"target_phase", comparison.phase == TargetPhase::gas ? "gas" : "solid"},
          {"formulas", formulas},
          {"band", band ? Json{{"lowest", band->lowest}, {"highest", band->highest}} : Json(nullptr)}};
}

const char* korvelVersion() { return KORVEL_VERSION; }

Outcome<RunSummary> summarizeRun(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                 const std::vector<RefreshRow>& refreshes, double tolerance,
                                 std::optional<int32_t> bestCharge) {
  if (rows.empty()) {
    return Problem{ProblemKind::kInvalidInput, "the run has no output thickness to summarise"};
  }
  const int32_t ZP = inputs.projectile.Z;
  RunSummary summary;
  summary.inputs = inputs;
  summary.exit = rows.back();
  summary.firstThickness = rows.front().thickness;
  summary.exitMoments = {static_cast<double>(rows.back().QmOut), static_cast<double>(tableWidth(rows.back(), ZP))};
  summary.equilibrium = findEquilibrium(rows, tolerance);
  summary.chargeStates = chargeStates(rows, ZP);
  if (bestCharge) {
    auto best = bestThickness(rows, ZP, *bestCharge);
    if (const Problem* problem = std::get_if<Problem>(&best)) {
      return *problem;
    }
    summary.best = std::get<ChargeMaximum>(best);
  }
  summary.warnings = validityWarnings(inputs, rows, refreshes);
  summary.empirical = empiricalComparison(inputs, summary.exit.energy);
  const std::string band = empiricalBandWarning(summary.exitMoments.mean, inputs.projectile.charge,
                                                summary.equilibrium.thickness.has_value(),
                                                summary.empirical, !summary.warnings.empty());
  if (!band.empty()) summary.warnings.push_back(band);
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
               {"final_energy_MeV_u", jsonNumber(summary.exit.energy)},
               {"exit", exitJson(summary)},
               {"empirical", empiricalJson(summary.empirical)},
               {"equilibrium", equilibriumJson(summary.equilibrium)},
               {"charge_states", states}};
  if (summary.best) {
    json["best"] = maximumJson(*summary.best, "fraction");
    if (const std::string note = bestNote(summary); !note.empty()) json["best"]["note"] = note;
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
    if (fraction > kNoticeableFraction) {
      text += "  " + std::to_string(q) + "+  " + percentText(fraction) + "\n";
    }
  }
  text += "Mean charge " + fixedText(summary.exitMoments.mean, 2) + ", width " +
          fixedText(summary.exitMoments.width, 2) + "\n";
  text += empiricalText(summary.empirical);
  for (const std::string& warning : summary.warnings) text += "Warning: " + warning + "\n";
  text += equilibriumText(summary.equilibrium);
  if (summary.best) {
    const std::string note = bestNote(summary);
    text += "Best thickness for " + std::to_string(summary.best->charge) + "+: " +
            thicknessText(summary.best->thickness) + " (" + percentText(summary.best->fraction) + ")" +
            (note.empty() ? "" : "; " + note) + "\n";
  }
  return text;
}

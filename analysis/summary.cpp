/*
 * Condenses the rows of a finished run into one RunSummary and renders that as JSON for machines
 * or as text for the console. summarizeRun does the analysis, and summaryJson and summaryText only
 * format what it stored, so both give the same answers. For a stack, layerSummaries repeats the
 * equilibrium and best-thickness search within each layer and reports the results as thicknesses
 * counted from the stack's entrance. Calculated floats enter the JSON through jsonNumber, and
 * inputsJson and empiricalJson are shared with the scan output. Optional answers become either
 * null or a missing key, depending on the field.
 */
#include "analysis/summary.h"

#include <algorithm>
#include <cstdlib>

#include "case/builtin_stopping.h"
#include "case/elements.h"
#include "case/reference_entries.h"
#include "case/strings.h"
#include "analysis/summary_json.h"
#include "analysis/tables.h"
#include "analysis/validity.h"

// Goes through the shortest decimal text and back, so 0.1f becomes the double 0.1 and prints as
// 0.1, where a plain cast would print 0.10000000149011612.
double jsonNumber(float value) { return std::strtod(shortestText(value).c_str(), nullptr); }

namespace {

// Each point becomes a two-element array [energy, stopping power]. Starting from Json::array()
// makes an empty list print as [] rather than null.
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

// Takes the incident energy from the inputs and the exit energy from the last row: 20 MeV/u in and
// 13.62 out give 6.38 lost, or 31.9 %. The incident energy must not be zero, as it is the divisor.
// The range is copied from the resolved inputs, not derived from the rows.
EnergyLoss energyLoss(const CaseInputs& inputs, const ThicknessRow& exit) {
  EnergyLoss energy;
  energy.exit = exit.energy;
  energy.lost = inputs.projectile.energy - exit.energy;
  energy.lostPercent = 100.0f * energy.lost / inputs.projectile.energy;
  energy.range = inputs.stopping.range;
  return energy;
}

// The range is a double, but it is narrowed to float first so that it prints with short digits
// like the other results. Without a range the key stays, with the value null.
Json rangeJson(const std::optional<double>& range) {
  return range ? Json(jsonNumber(static_cast<float>(*range))) : Json(nullptr);
}

// "Carbon", "mylar", "CH2".
std::string layerName(const TargetInputs& layer) {
  // An element layer is named through its atomic number, and the other forms carry their own name.
  // The lookup result is dereferenced directly, so Z must be one that the element table holds.
  return layer.form == TargetForm::kElement ? std::string(elementByZ(layer.elements.front().Z)->name) : layer.name;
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
  // The range applies to the first layer only, hence front() even for a stack; the text names that
  // layer so that the number is not read as a range in the whole target.
  if (energy.range) {
    text += "; range in " + layerName(summary.inputs.layers.front()) + " " +
            significantText(*energy.range, 4) + " mg/cm²";
  }
  return text + "\n";
}

// The fractions are stored from the bare nucleus downwards, so charge q sits at index ZP - q: for
// ZP = 36, charge 34 is at index 2. The ordered JSON type keeps insertion order, so the keys also
// run from the highest charge to the lowest.
Json exitJson(int32_t ZP, const ThicknessRow& exit, const ChargeMoments& moments) {
  Json fractions = Json::object();
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    fractions[std::to_string(q)] = jsonNumber(exit.fractions[static_cast<size_t>(ZP - q)]);
  }
  return {{"thickness_ug_cm2", jsonNumber(exit.thickness)},
          {"fractions", fractions},
          {"qmean", jsonNumber(static_cast<float>(moments.mean))},
          {"width", jsonNumber(static_cast<float>(moments.width))}};
}

// These widths are doubles from the start, so they are written as they are and not through
// jsonNumber.
Json widthOrNull(const std::optional<double>& width) { return width ? Json(*width) : Json(nullptr); }

// "Empirical equilibrium mean charge at 20.000 MeV/u: 34.62 to 35.21" and one line per formula.
std::string empiricalText(const EmpiricalComparison& comparison) {
  const std::string at = "Empirical equilibrium mean charge at " + fixedText(comparison.energy, 3) + " MeV/u";
  const EmpiricalCharges& charges = comparison.charges;
  // Without a band the formula lines are left out as well, and this single line says why there is
  // nothing to compare with.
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

// All four keys are present in either outcome. An empty reason is turned into null so that a
// reader can test for it in the same way as for a missing thickness.
Json equilibriumJson(const Equilibrium& equilibrium) {
  return {{"thickness_ug_cm2", thicknessOrNull(equilibrium.thickness)},
          {"tolerance_pp", equilibrium.tolerance},
          {"settled_from_ug_cm2", thicknessOrNull(equilibrium.settledFrom)},
          {"reason", equilibrium.reason.empty() ? Json(nullptr) : Json(equilibrium.reason)}};
}

// The caller picks the name of the fraction's key because the same structure appears as
// "max_fraction" in the list of charge states and as "fraction" in a best-thickness answer.
Json maximumJson(const ChargeMaximum& maximum, const char* fractionKey) {
  return {{"charge", maximum.charge},
          {fractionKey, jsonNumber(maximum.fraction)},
          {"thickness_ug_cm2", jsonNumber(maximum.thickness)}};
}

Json layerJson(int32_t ZP, const LayerSummary& layer) {
  Json exit = exitJson(ZP, layer.exit, layer.exitMoments);
  exit["energy_MeV_u"] = jsonNumber(layer.exit.energy);
  Json json = {{"layer", layer.layer}, {"exit", exit}, {"equilibrium", equilibriumJson(layer.equilibrium)}};
  // Unlike the equilibrium, a missing best answer leaves the key out altogether instead of writing
  // null.
  if (layer.best) json["best"] = maximumJson(*layer.best, "fraction");
  return json;
}

// targetJson returns before calling this for an element target, so the default branch serves only
// to give every form a key.
const char* formKey(TargetForm form) {
  switch (form) {
    case TargetForm::kFormula: return "formula";
    case TargetForm::kMassFractions: return "mass_fractions";
    case TargetForm::kMaterial: return "material";
    default: return "element";
  }
}

// A target as the case file names it; a compound with its elements' shares.
Json targetJson(const TargetInputs& t) {
  if (t.form == TargetForm::kElement) {
    const int32_t Z = t.elements.front().Z;
    return {{"element", elementByZ(Z)->symbol}, {"z", Z}, {"mass", jsonNumber(t.mass)},
            {"density", jsonNumber(t.density)}, {"thickness", jsonNumber(t.thickness)}};
  }
  Json elements = Json::array();
  for (const TargetElement& element : t.elements) {
    elements.push_back({{"element", elementByZ(element.Z)->symbol}, {"z", element.Z},
                        {"atom_fraction", jsonNumber(element.atomFraction)},
                        {"mass_fraction", jsonNumber(static_cast<float>(element.massFraction))}});
  }
  // A formula or material is described by its name, as in "formula": "CH2". Only mass fractions
  // replace that string with an object that maps each element symbol to its share.
  Json composition = t.name;
  if (t.form == TargetForm::kMassFractions) {
    composition = Json::object();
    for (const TargetElement& element : t.elements) {
      composition[elementByZ(element.Z)->symbol] = jsonNumber(static_cast<float>(element.massFraction));
    }
  }
  Json json = {{formKey(t.form), composition}, {"elements", elements}, {"mass", jsonNumber(t.mass)},
               {"density", jsonNumber(t.density)}, {"thickness", jsonNumber(t.thickness)}};
  // The pressure stands for both gas conditions: the temperature is dereferenced without its own
  // test, so the two must be set together.
  if (t.pressure) {
    json["pressure_Pa"] = *t.pressure;
    json["temperature_K"] = *t.temperature;
  }
  return json;
}

// A layer of a stack: its target, with its own stopping when it has one.
Json layerInputsJson(const TargetInputs& t) {
  Json json = targetJson(t);
  // A layer's own stopping powers; the built-in model's tables follow the case's [stopping].
  if (t.stopping.model == StoppingModel::kTwoPoints || t.stopping.model == StoppingModel::kTable) {
    json["stopping"] = stoppingJson(t.stopping);
  }
  return json;
}

// "Carbon", "mylar", "CH2", "mylar + Au" for a stack.
std::string targetText(const CaseInputs& inputs) {
  std::string text;
  for (const TargetInputs& layer : inputs.layers) text += (text.empty() ? "" : " + ") + layerName(layer);
  return text;
}

std::string percentText(float fraction) { return fixedText(static_cast<double>(fraction), 2) + " %"; }


// What the best thickness does not say by itself: a charge state that never exceeds 1 % in the
// run, or one whose largest fraction is that of the exit (the last row, so the fraction may still
// be rising there); empty otherwise.
std::string bestNote(const RunSummary& summary) {
  // Callers must check that summary.best is set before calling, as both renderers do.
  const ChargeMaximum& best = *summary.best;
  // Written as a negated "greater than" so that a fraction exactly at the limit, or a NaN, gets
  // this note too. The console list of charge states uses the same strict comparison, so a state
  // with this note is also missing from that list.
  if (!(best.fraction > kNoticeableFraction)) {
    return std::to_string(best.charge) + "+ never exceeds 1 % in this run";
  }
  // The equality is exact, so best.thickness must be the last row's value without any arithmetic
  // on it. The second condition suppresses the note when the run has a single output thickness,
  // where no rise can be seen.
  if (best.thickness == summary.exit.thickness && summary.exit.thickness > summary.firstThickness) {
    return "still rising at the exit: a thicker target gives more";
  }
  return "";
}

std::string equilibriumText(const Equilibrium& equilibrium) {
  if (equilibrium.thickness) {
    return "Equilibrium: reached at " + arealDensityText(*equilibrium.thickness) + " (every fraction within " +
           percentagePointsText(equilibrium.tolerance) + " of the exit distribution from there on)\n";
  }
  return "Equilibrium: not reached (" + equilibrium.reason + ")\n";
}

}  // namespace

Json inputsJson(const CaseInputs& inputs) {
  Json factors = Json::object();
  // Names and factors are paired by index, so kReferenceEntryNames must keep the order of
  // userFactor. Reordering one alone would label the factors wrongly without any error.
  for (size_t entry = 0; entry < inputs.userFactor.size(); ++entry) {
    factors[kReferenceEntryNames[entry]] = jsonNumber(inputs.userFactor[entry]);
  }
  const ProjectileInputs& p = inputs.projectile;
  Json layers = Json::array();
  for (const TargetInputs& layer : inputs.layers) {
    // A single target is written without its own stopping, because the top-level "stopping" below
    // already gives it through layerStopping. In a stack that top-level entry holds the case's
    // shared setting, so layers with their own points or table must carry them.
    layers.push_back(inputs.layers.size() == 1 ? targetJson(layer) : layerInputsJson(layer));
  }
  // One layer is written as the object "target" and several as the array "layers"; the two keys
  // never appear together.
  return {
      {"projectile", {{"element", elementByZ(p.Z)->symbol}, {"z", p.Z}, {"charge", p.charge},
                      {"mass", jsonNumber(p.mass)}, {"energy", jsonNumber(p.energy)}}},
      {layers.size() == 1 ? "target" : "layers", layers.size() == 1 ? layers[0] : layers},
      {"steps", {{"min", jsonNumber(inputs.minStep)}, {"max", jsonNumber(inputs.maxStep)}}},
      {"tolerance", {{"relative", jsonNumber(inputs.erel)}, {"absolute", jsonNumber(inputs.erabs)}}},
      {"stopping", stoppingJson(inputs.layers.size() == 1 ? layerStopping(inputs, 0) : inputs.stopping)},
      {"cross_sections", factors},
      {"output", {{"classic", inputs.classic}, {"full_report", inputs.fullReport}}},
  };
}

// The energy is narrowed to float to print briefly, while the formulas' charges and widths keep
// their double digits. The formula list may be empty, and the band is null when no formula gave
// one.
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

namespace {

// The mean charge and width after a row as the tables give them: the row's qmean_out and its
// width column, so that every answer names the same exit mean charge.
ChargeMoments exitMoments(const ThicknessRow& row, int32_t ZP) {
  return {static_cast<double>(row.QmOut), static_cast<double>(tableWidth(row, ZP))};
}

}  // namespace

// Splits the rows wherever the layer number changes, so the rows of a layer must be adjacent and
// thicknesses must accumulate through the stack. If layer 1 ends at 100, rows of layer 2 at 150
// and 300 are analysed as 50 and 200, and an equilibrium found at 50 is reported as 150. No rows
// give an empty list.
std::vector<LayerSummary> layerSummaries(const std::vector<ThicknessRow>& rows, int32_t ZP, double tolerance,
                                         std::optional<int32_t> bestCharge) {
  std::vector<LayerSummary> layers;
  float entrance = 0.0f;
  for (auto first = rows.begin(); first != rows.end();) {
    // The first row never differs from itself, so each range holds at least one row. This is what
    // makes end - 1 valid and guarantees that the loop advances.
    const auto end = std::find_if(first, rows.end(), [&](const ThicknessRow& row) { return row.layer != first->layer; });
    // The layer's own rows with the thickness counted from its entrance.
    std::vector<ThicknessRow> own(first, end);
    // Only the copies are shifted. layer.exit is taken from the original rows and keeps its
    // thickness from the stack's entrance, which the next layer's offset depends on.
    for (ThicknessRow& row : own) row.thickness -= entrance;
    LayerSummary layer;
    layer.layer = first->layer;
    layer.exit = *(end - 1);
    layer.exitMoments = exitMoments(layer.exit, ZP);
    layer.equilibrium = findEquilibrium(own, tolerance);
    // Both thicknesses were found on shifted rows and need the entrance added back; one that is
    // unset stays unset.
    for (std::optional<float>* thickness : {&layer.equilibrium.thickness, &layer.equilibrium.settledFrom}) {
      if (*thickness) **thickness += entrance;
    }
    if (bestCharge) {
      // A problem here only leaves this layer without a best answer, whereas summarizeRun gives up
      // the whole summary when the search over all rows fails.
      auto best = bestThickness(own, ZP, *bestCharge);
      if (ChargeMaximum* maximum = std::get_if<ChargeMaximum>(&best)) {
        maximum->thickness += entrance;
        layer.best = *maximum;
      }
    }
    layers.push_back(layer);
    entrance = layer.exit.thickness;
    first = end;
  }
  return layers;
}

Outcome<RunSummary> summarizeRun(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                 const std::vector<RefreshRow>& refreshes, double tolerance,
                                 std::optional<int32_t> bestCharge) {
  // Must come before any use of front() or back(), which are undefined on an empty vector.
  if (rows.empty()) {
    return Problem{ProblemKind::kInvalidInput, "the run has no output thickness to summarise"};
  }
  const int32_t ZP = inputs.projectile.Z;
  RunSummary summary;
  summary.inputs = inputs;
  summary.exit = rows.back();
  summary.energy = energyLoss(inputs, rows.back());
  summary.firstThickness = rows.front().thickness;
  summary.exitMoments = exitMoments(rows.back(), ZP);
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
  // The comparison uses the energy after the target, not the incident one, because it is set
  // beside the exit distribution.
  summary.empirical = empiricalComparison(inputs, summary.exit.energy);
  // Needs the exit moments, the equilibrium, the empirical charges and the validity warnings, so
  // it has to follow all of them. It is told whether other warnings exist, so its own text may be
  // appended only after the call.
  const std::string band = empiricalBandWarning(summary.exitMoments.mean, inputs.projectile.charge,
                                                summary.equilibrium.thickness.has_value(),
                                                summary.empirical, !summary.warnings.empty());
  if (!band.empty()) summary.warnings.push_back(band);
  for (const ThicknessRow& row : rows) {
    summary.integratorSteps += row.integratorSteps;
  }
  // For a single layer the list stays empty, which is how summaryJson knows to leave out "layers".
  if (inputs.layers.size() > 1) summary.layers = layerSummaries(rows, ZP, tolerance, bestCharge);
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
               {"exit", exitJson(summary.inputs.projectile.Z, summary.exit, summary.exitMoments)},
               {"empirical", empiricalJson(summary.empirical)},
               {"equilibrium", equilibriumJson(summary.equilibrium)},
               {"charge_states", states}};
  if (summary.best) {
    json["best"] = maximumJson(*summary.best, "fraction");
    // The note is added inside "best" only when there is something to say, so readers must expect
    // the key to be absent.
    if (const std::string note = bestNote(summary); !note.empty()) json["best"]["note"] = note;
  }
  if (!summary.layers.empty()) {
    Json layers = Json::array();
    for (const LayerSummary& layer : summary.layers) layers.push_back(layerJson(summary.inputs.projectile.Z, layer));
    json["layers"] = layers;
  }
  // Set after the optional sections because key order is kept: steps and warnings close the
  // document whether or not "best" and "layers" are present.
  json["integrator_steps"] = summary.integratorSteps;
  json["warnings"] = summary.warnings;
  return json.dump(2) + "\n";
}

std::string summaryText(const RunSummary& summary) {
  const int32_t ZP = summary.inputs.projectile.Z;
  std::string text = "Charge states after " + arealDensityText(summary.exit.thickness) + " of " +
                     targetText(summary.inputs) + ", at " +
                     fixedText(static_cast<double>(summary.exit.energy), 3) + " MeV/u:\n";
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    const float fraction = summary.exit.fractions[static_cast<size_t>(ZP - q)];
    // States at or below the limit are skipped, so the printed percentages need not add up to 100;
    // the JSON lists every charge.
    if (fraction > kNoticeableFraction) {
      text += "  " + std::to_string(q) + "+  " + percentText(fraction) + "\n";
    }
  }
  text += "Mean charge " + fixedText(summary.exitMoments.mean, 2) + ", width " +
          fixedText(summary.exitMoments.width, 2) + "\n";
  text += energyText(summary);
  text += empiricalText(summary.empirical);
  for (const std::string& warning : summary.warnings) text += "Warning: " + warning + "\n";
  text += equilibriumText(summary.equilibrium);
  if (summary.best) {
    const std::string note = bestNote(summary);
    text += "Best thickness for " + std::to_string(summary.best->charge) + "+: " +
            arealDensityText(summary.best->thickness) + " (" + percentText(summary.best->fraction) + ")" +
            (note.empty() ? "" : "; " + note) + "\n";
  }
  return text;
}

/*
 * Turns the results of a scan into a CSV table and a JSON document. Each run or problem is first
 * reduced to a PointResult, which both formats then read together with the plan. Results are
 * matched to the plan's points by position, so the two lists must run in the same order. A failed
 * point keeps its place in both outputs, with its status and message but without the figures of a
 * summary.
 */
#include "analysis/scan_table.h"

#include <algorithm>

#include "analysis/validity.h"
#include "case/strings.h"
#include "text/text_format.h"
#include "analysis/exit_statuses.h"

namespace {

// A message as one CSV field: quoted, its quotes doubled, its lines joined with "; "; nothing
// for no message.
std::string csvText(const std::string& text) {
  if (text.empty()) return "";
  // Quoting the whole field lets a message contain commas without starting a new column.
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') {
      field += "\"\"";
    } else if (c == '\n') {
      if (field.size() > 1 && &c != &text.back()) field += "; ";
    } else {
      field += c;
    }
  }
  return field + "\"";
}

// The charge state with the largest exit fraction, and that fraction.
ChargeMaximum dominantCharge(const RunSummary& summary) {
  // The position of the largest fraction is the electron count, so for Z = 36 a maximum at entry 2
  // means charge 34. On a tie max_element returns the first entry, which is the higher charge.
  const auto& F = summary.exit.fractions;
  const auto largest = std::max_element(F.begin(), F.end());
  return {summary.inputs.projectile.Z - static_cast<int32_t>(largest - F.begin()), *largest, summary.exit.thickness};
}

// The columns here and the fields in tableRow are written separately and must keep the same order
// and number, including the two that appear only when the plan has a best charge.
std::string tableHeader(const ScanPlan& plan) {
  std::string header = "point";
  for (const ScanAxis& axis : plan.axes) header += std::string(",") + axisColumn(axis.kind);
  header += ",status,final_energy_MeV_u,qmean_out,width,equilibrium_ug_cm2,dominant_charge,dominant_fraction";
  if (plan.best) header += ",best_thickness_ug_cm2,best_fraction";
  return header + ",empirical_qmean_lowest,empirical_qmean_highest,warnings,message\n";
}

std::string tableRow(const ScanPlan& plan, const ScanPoint& point, const PointResult& result) {
  std::string row = std::to_string(point.number);
  // point.at holds, for each axis, the position of this point's value; the value's text goes into
  // the row as the plan has it.
  for (size_t i = 0; i < plan.axes.size(); ++i) row += "," + plan.axes[i].values[point.at[i]];
  row += std::string(",") + statusWord(result.exitStatus);
  if (result.summary) {
    const RunSummary& s = *result.summary;
    const ChargeMaximum dominant = dominantCharge(s);
    // The mean and width are doubles, narrowed to float so that the shortest text does not carry
    // digits beyond float precision. An equilibrium that was not reached leaves its field empty.
    row += "," + shortestText(s.exit.energy) + "," + shortestText(static_cast<float>(s.exitMoments.mean)) + "," +
           shortestText(static_cast<float>(s.exitMoments.width)) + "," +
           (s.equilibrium.thickness ? shortestText(*s.equilibrium.thickness) : "") + "," +
           std::to_string(dominant.charge) + "," + shortestText(dominant.fraction);
    // Reads s.best directly, so a plan with a best charge needs summaries that were made with one.
    if (plan.best) row += "," + shortestText(s.best->thickness) + "," + shortestText(s.best->fraction);
    const std::optional<ChargeBand>& band = s.empirical.charges.band;
    // Without a band the two commas still hold its columns.
    row += band ? "," + shortestText(static_cast<float>(band->lowest)) + "," + shortestText(static_cast<float>(band->highest))
                : ",,";
    std::string headlines;
    for (const std::string& warning : s.warnings) headlines += (headlines.empty() ? "" : "; ") + warningHeadline(warning);
    row += "," + csvText(headlines);
  } else {
    // Nine empty fields stand for the six from final energy to dominant fraction, the two of the
    // band and the warnings; a best charge adds two more. A new summary column needs another comma
    // here, or the message slips into the wrong column.
    row += ",,,,,,,,,";
    if (plan.best) row += ",,";
  }
  return row + "," + csvText(result.message) + "\n";
}

Json axisValueJson(const ScanAxis& axis, const std::string& value) {
  // Charges become integers and the target stays text; the remaining axes are read as floats.
  // std::stoi and std::stof throw on text that does not start with a number, so the plan's values
  // must be numeric for those axes.
  switch (axis.kind) {
    case ScanAxisKind::kTarget: return value;
    case ScanAxisKind::kCharge: return std::stoi(value);
    default: return jsonNumber(std::stof(value));
  }
}

Json pointJson(const ScanPlan& plan, const ScanPoint& point, const PointResult& result) {
  Json json = {{"point", point.number}, {"folder", pointFolderName(plan.axes, point)}};
  for (size_t i = 0; i < plan.axes.size(); ++i) {
    json[axisColumn(plan.axes[i].kind)] = axisValueJson(plan.axes[i], plan.axes[i].values[point.at[i]]);
  }
  json["status"] = statusWord(result.exitStatus);
  json["message"] = result.message;
  // A point without a summary lacks these keys altogether, whereas a null equilibrium below means
  // that the run completed without reaching it.
  if (result.summary) {
    const RunSummary& s = *result.summary;
    const ChargeMaximum dominant = dominantCharge(s);
    json["final_energy_MeV_u"] = jsonNumber(s.exit.energy);
    json["qmean_out"] = jsonNumber(static_cast<float>(s.exitMoments.mean));
    json["width"] = jsonNumber(static_cast<float>(s.exitMoments.width));
    json["equilibrium_ug_cm2"] = s.equilibrium.thickness ? Json(jsonNumber(*s.equilibrium.thickness)) : Json(nullptr);
    json["dominant"] = {{"charge", dominant.charge}, {"fraction", jsonNumber(dominant.fraction)}};
    if (s.best) {
      json["best"] = {{"charge", s.best->charge},
                      {"thickness_ug_cm2", jsonNumber(s.best->thickness)},
                      {"fraction", jsonNumber(s.best->fraction)}};
    }
    json["empirical"] = empiricalJson(s.empirical);
    json["warnings"] = s.warnings;
  }
  // Present for a failed run too, since its inputs were resolved; a point built from a Problem
  // alone has none.
  if (result.inputs) json["inputs"] = inputsJson(*result.inputs);
  return json;
}

// The scan's JSON around its points (in point order).
Json scanJsonAround(const ScanPlan& plan, Json points) {
  Json axes = Json::object();
  for (const ScanAxis& axis : plan.axes) {
    Json values = Json::array();
    for (const std::string& value : axis.values) values.push_back(axisValueJson(axis, value));
    axes[axisColumn(axis.kind)] = values;
  }
  Json json = {{"version", korvelVersion()},
               {"case", plan.casePath},
               {"axes", axes},
               {"best_charge", plan.best ? Json(*plan.best) : Json(nullptr)},
               {"equilibrium_tolerance_pp", plan.tolerance},
               {"points_total", plan.total}};
  // The shard key exists only for a sharded plan, unlike best_charge, which is written as null
  // when unset.
  if (plan.shard) json["shard"] = {{"index", plan.shard->index}, {"count", plan.shard->count}};
  json["points"] = std::move(points);
  return json;
}

}  // namespace

const char* statusWord(int exitStatus) {
  switch (exitStatus) {
    case kExitSuccess: return "ok";
    case kExitInputError: return "input error";
    case kExitRefused: return "refused";
    case kExitIntegrationFailure: return "integration failure";
    // Takes in kExitFileError together with every status not named above.
    default: return "file error";
  }
}

PointResult pointResultOf(const CaseInputs& inputs, const CaseRun& run) {
  PointResult result;
  result.inputs = inputs;
  // The problem is tested before the status because calculateCase can report one with a Completed
  // outcome, as when the summary is refused. Such a run must not count as a success, and its
  // problem carries the message that explains it.
  if (run.problem) {
    result.exitStatus = exitStatusOf(run.problem->kind);
    result.message = run.problem->message;
  } else if (run.outcome.status != CalculationStatus::Completed) {
    // The calculation's message is console text, in code page 437; the tables are UTF-8.
    result.exitStatus = exitStatusOf(run.outcome);
    result.message = fromCodePage437(run.outcome.message);
  } else {
    result.summary = run.summary;
  }
  return result;
}

PointResult pointResultOf(const Problem& problem) {
  PointResult result;
  result.exitStatus = exitStatusOf(problem.kind);
  result.message = problem.message;
  return result;
}

std::string scanTable(const ScanPlan& plan, const std::vector<PointResult>& results) {
  std::string table = tableHeader(plan);
  // Needs a result for every point of the plan, as results is indexed without a check of its size.
  for (size_t i = 0; i < plan.points.size(); ++i) table += tableRow(plan, plan.points[i], results[i]);
  return table;
}

Json scanJson(const ScanPlan& plan, const std::vector<PointResult>& results) {
  Json points = Json::array();
  for (size_t i = 0; i < plan.points.size(); ++i) points.push_back(pointJson(plan, plan.points[i], results[i]));
  // The points array is moved into the document, which spares a copy of every point's JSON.
  return scanJsonAround(plan, std::move(points));
}

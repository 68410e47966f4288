#include "analysis/scan_table.h"

#include <algorithm>
#include <cstdio>

#include "analysis/exit_statuses.h"
#include "analysis/validity.h"
#include "case/strings.h"
#include "text/text_format.h"

namespace {

// A message as one CSV field: quoted, its quotes doubled, its lines joined with "; "; nothing
// for no message.
std::string csvText(const std::string& text) {
  if (text.empty()) return "";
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
  const auto& F = summary.exit.fractions;
  const auto largest = std::max_element(F.begin(), F.end());
  return {summary.inputs.projectile.Z - static_cast<int32_t>(largest - F.begin()), *largest, summary.exit.thickness};
}

Json axisValueJson(const ScanAxis& axis, const std::string& value) {
  switch (axis.kind) {
    case ScanAxisKind::kTarget: return value;
    case ScanAxisKind::kCharge: return std::stoi(value);
    default: return jsonNumber(std::stof(value));
  }
}

// A number of a point's record in its table: the shortest digits of the run's float.
std::string numberField(const Json& value) {
  return value.is_number() ? shortestText(static_cast<float>(value.get<double>())) : "";
}

// The headlines of a point's warnings, joined by "; ".
std::string warningsField(const Json& warnings) {
  std::string headlines;
  for (const Json& warning : warnings.is_array() ? warnings : Json::array()) {
    headlines += (headlines.empty() ? "" : "; ") + warningHeadline(warning.get<std::string>());
  }
  return headlines;
}

// The record's value of an axis as the text of the axis's values: the inverse of axisValueJson.
std::optional<std::string> axisText(ScanAxisKind kind, const Json& value) {
  if (kind == ScanAxisKind::kTarget) return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
  if (kind == ScanAxisKind::kCharge) {
    return value.is_number_integer() ? std::optional(std::to_string(value.get<int64_t>())) : std::nullopt;
  }
  return value.is_number() ? std::optional(shortestText(static_cast<float>(value.get<double>()))) : std::nullopt;
}

// The axis of a column name of scan.csv.
std::optional<ScanAxisKind> axisKindOf(const std::string& column) {
  for (const ScanAxisKind kind :
       {ScanAxisKind::kEnergy, ScanAxisKind::kTarget, ScanAxisKind::kCharge, ScanAxisKind::kThickness}) {
    if (column == axisColumn(kind)) return kind;
  }
  return std::nullopt;
}

// The axes a record's "axes" object lists, read again as a scan reads its axes: the same checks,
// the same texts.
Outcome<std::vector<ScanAxis>> axesOfJson(const Json& axes) {
  const Problem notAxes{ProblemKind::kFileProblem, "its \"axes\" are not a scan's axes"};
  if (!axes.is_object()) return notAxes;
  ScanSettings settings;
  for (const auto& [column, values] : axes.items()) {
    const std::optional<ScanAxisKind> kind = axisKindOf(column);
    if (!kind || !values.is_array() || values.empty()) return notAxes;
    std::string joined;
    for (const Json& value : values) {
      const std::optional<std::string> text = axisText(*kind, value);
      if (!text) return notAxes;
      joined += (joined.empty() ? "" : ",") + *text;
    }
    Setting<std::string>& axis = *kind == ScanAxisKind::kEnergy   ? settings.energy
                                 : *kind == ScanAxisKind::kTarget ? settings.target
                                 : *kind == ScanAxisKind::kCharge ? settings.charge
                                                                  : settings.thickness;
    axis = Given<std::string>{joined, std::string("\"axes\" ") + column};
  }
  Outcome<std::vector<ScanAxis>> read = scanAxes({}, settings);
  if (const Problem* problem = std::get_if<Problem>(&read)) return Problem{ProblemKind::kFileProblem, problem->message};
  // The object's order is the order of the scan's axes.
  size_t i = 0;
  for (const auto& [column, values] : axes.items()) {
    if (column != axisColumn(std::get<std::vector<ScanAxis>>(read)[i++].kind)) return notAxes;
  }
  return read;
}

}  // namespace

const char* statusWord(int exitStatus) {
  switch (exitStatus) {
    case kExitSuccess: return "ok";
    case kExitInputError: return "input error";
    case kExitRefused: return "refused";
    case kExitIntegrationFailure: return "integration failure";
    default: return "file error";
  }
}

PointResult pointResultOf(const CaseInputs& inputs, const CaseRun& run) {
  PointResult result;
  result.inputs = inputs;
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

bool isStatusWord(const std::string& word) {
  for (const int status : {kExitSuccess, kExitInputError, kExitRefused, kExitIntegrationFailure, kExitFileError}) {
    if (word == statusWord(status)) return true;
  }
  return false;
}

size_t shardPointCount(const ScanPlan& plan) {
  const size_t index = static_cast<size_t>(plan.shard.index), count = static_cast<size_t>(plan.shard.count);
  return plan.total >= index ? (plan.total - index) / count + 1 : 0;
}

int32_t shardPointNumber(const ScanPlan& plan, size_t i) {
  return plan.shard.index + static_cast<int32_t>(i) * plan.shard.count;
}

Json pointJson(const ScanPlan& plan, const ScanPoint& point, const PointResult& result) {
  Json json = {{"point", point.number},
               {"folder", plan.pointFolders ? Json(pointFolderName(plan.axes, point)) : Json(nullptr)}};
  for (size_t i = 0; i < plan.axes.size(); ++i) {
    json[axisColumn(plan.axes[i].kind)] = axisValueJson(plan.axes[i], plan.axes[i].values[point.at[i]]);
  }
  json["status"] = statusWord(result.exitStatus);
  json["message"] = validUtf8(result.message);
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
  if (result.inputs) json["inputs"] = inputsJson(*result.inputs);
  return json;
}

std::string tableHeader(const ScanPlan& plan) {
  std::string header = "point";
  for (const ScanAxis& axis : plan.axes) header += std::string(",") + axisColumn(axis.kind);
  header += ",status,final_energy_MeV_u,qmean_out,width,equilibrium_ug_cm2,dominant_charge,dominant_fraction";
  if (plan.best) header += ",best_thickness_ug_cm2,best_fraction";
  return header + ",empirical_qmean_lowest,empirical_qmean_highest,warnings,message\n";
}

std::string tableRow(const ScanPlan& plan, const Json& point) {
  const ScanPoint at = scanPoint(plan.axes, point.at("point").get<int32_t>());
  std::string row = std::to_string(at.number);
  for (size_t i = 0; i < plan.axes.size(); ++i) row += "," + plan.axes[i].values[at.at[i]];
  row += "," + point.at("status").get<std::string>();
  const Json none = nullptr;
  const Json& dominant = point.contains("dominant") ? point["dominant"] : none;
  const auto field = [&none](const Json& record, const char* key) -> const Json& {
    return record.is_object() && record.contains(key) ? record[key] : none;
  };
  row += "," + numberField(field(point, "final_energy_MeV_u")) + "," + numberField(field(point, "qmean_out")) + "," +
         numberField(field(point, "width")) + "," + numberField(field(point, "equilibrium_ug_cm2")) + "," +
         numberField(field(dominant, "charge")) + "," + numberField(field(dominant, "fraction"));
  if (plan.best) {
    const Json& best = field(point, "best");
    row += "," + numberField(field(best, "thickness_ug_cm2")) + "," + numberField(field(best, "fraction"));
  }
  const Json& band = field(field(point, "empirical"), "band");
  row += "," + numberField(field(band, "lowest")) + "," + numberField(field(band, "highest")) + "," +
         csvText(warningsField(field(point, "warnings")));
  return row + "," + csvText(point.at("message").get<std::string>()) + "\n";
}

std::string jsonHead(const ScanPlan& plan) {
  Json axes = Json::object();
  for (const ScanAxis& axis : plan.axes) {
    Json values = Json::array();
    for (const std::string& value : axis.values) values.push_back(axisValueJson(axis, value));
    axes[axisColumn(axis.kind)] = values;
  }
  Json json = {{"version", plan.version},
               {"case", plan.casePath},
               {"case_digest", plan.caseDigest},
               {"options_digest", plan.optionsDigest},
               {"axes", axes},
               {"best_charge", plan.best ? Json(*plan.best) : Json(nullptr)},
               {"equilibrium_tolerance_pp", plan.tolerance},
               {"points_total", plan.total},
               {"point_folders", plan.pointFolders}};
  if (plan.shard.count > 1) json["shard"] = {{"index", plan.shard.index}, {"count", plan.shard.count}};
  json["points"] = Json::array();
  std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.resize(text.size() - 2);  // the points' array and the record stay open: "…,"points":["
  return text + "\n";
}

PointLines pointLines(const ScanPlan& plan, const Json& point, bool last) {
  return {tableRow(plan, point), point.dump(-1, ' ', false, Json::error_handler_t::replace) + (last ? "\n" : ",\n")};
}

std::string scanTable(const ScanPlan& plan, const std::vector<PointResult>& results) {
  std::string table = tableHeader(plan);
  for (size_t i = 0; i < plan.points.size(); ++i) {
    table += tableRow(plan, pointJson(plan, plan.points[i], results[i]));
  }
  return table;
}

std::string scanJsonText(const ScanPlan& plan, const std::vector<PointResult>& results) {
  std::string text = jsonHead(plan);
  for (size_t i = 0; i < plan.points.size(); ++i) {
    text += pointLines(plan, pointJson(plan, plan.points[i], results[i]), i + 1 == plan.points.size()).record;
  }
  return text + kJsonTail;
}

Outcome<ScanPlan> planOfJsonHead(const std::string& line) {
  const Json head = Json::parse(line + kJsonTail, nullptr, false);
  const auto isText = [&head](const char* key) { return head.contains(key) && head[key].is_string(); };
  const auto isWhole = [&head](const char* key) { return head.contains(key) && head[key].is_number_integer(); };
  if (head.is_discarded() || !head.is_object() || !isText("version") || !isText("case") || !isText("case_digest") ||
      !isText("options_digest") || !head.contains("axes") || !isWhole("points_total") ||
      !head.contains("point_folders") || !head["point_folders"].is_boolean() ||
      !head.contains("equilibrium_tolerance_pp") || !head["equilibrium_tolerance_pp"].is_number() ||
      !head.contains("best_charge") || !(head["best_charge"].is_null() || head["best_charge"].is_number_integer())) {
    return Problem{ProblemKind::kFileProblem, "its first line is not the description of a scan"};
  }
  ScanPlan plan;
  Outcome<std::vector<ScanAxis>> axes = axesOfJson(head["axes"]);
  if (const Problem* problem = std::get_if<Problem>(&axes)) return *problem;
  plan.axes = std::get<std::vector<ScanAxis>>(std::move(axes));
  plan.total = scanPointCount(plan.axes);
  if (head["points_total"].get<int64_t>() != static_cast<int64_t>(plan.total)) {
    return Problem{ProblemKind::kFileProblem, "its \"points_total\" is not the number of points of its axes"};
  }
  plan.version = head["version"].get<std::string>();
  plan.casePath = head["case"].get<std::string>();
  plan.caseDigest = head["case_digest"].get<std::string>();
  plan.optionsDigest = head["options_digest"].get<std::string>();
  if (head["best_charge"].is_number_integer()) plan.best = head["best_charge"].get<int32_t>();
  plan.tolerance = head["equilibrium_tolerance_pp"].get<double>();
  plan.pointFolders = head["point_folders"].get<bool>();
  if (head.contains("shard")) {
    const Json& shard = head["shard"];
    if (!shard.is_object() || !shard.contains("index") || !shard["index"].is_number_integer() ||
        !shard.contains("count") || !shard["count"].is_number_integer() || shard["count"].get<int64_t>() < 2 ||
        shard["count"].get<int64_t>() > INT32_MAX || shard["index"].get<int64_t>() < 1 ||
        shard["index"].get<int64_t>() > shard["count"].get<int64_t>()) {
      return Problem{ProblemKind::kFileProblem, "its \"shard\" is not K/N with 1 ≤ K ≤ N"};
    }
    plan.shard = {shard["index"].get<int32_t>(), shard["count"].get<int32_t>()};
  }
  return plan;
}

std::string digestOf(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("fnv1a64:") + text;
}

// `korvel merge`: the shards' records read as streams, one point at a time in point order, each
// checked before anything is written, then joined into the whole scan's records.
#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>

#include "case/strings.h"
#include "cli/run_command.h"
#include "cli/scan.h"
#include "cli/scan_folder.h"
#include "input/exit_status.h"

namespace {

Problem notAScan(const std::string& where, const std::string& reason) {
  return {ProblemKind::kFileProblem, where + ": not a scan of korvel: " + reason};
}

// One shard's folder as it is read: its two files, the plan of its first line and that line's
// description of the scan without the shard and the case file's path.
struct ShardFiles {
  std::string folder;
  std::ifstream json, csv;
  ScanPlan plan;
  Json scan;
  size_t jsonLine = 1;  // the lines read so far
};

std::string jsonWhere(const ShardFiles& shard) {
  return shard.folder + "/" + kScanJson + " line " + std::to_string(shard.jsonLine);
}

Outcome<std::unique_ptr<ShardFiles>> openShard(const std::string& folder) {
  auto shard = std::make_unique<ShardFiles>();
  shard->folder = folder;
  shard->json.open(std::filesystem::path(folder) / kScanJson, std::ios::binary);
  shard->csv.open(std::filesystem::path(folder) / kScanTable, std::ios::binary);
  if (!shard->json || !shard->csv) return notAScan(folder, "no scan.json and scan.csv in it");
  std::string head, header;
  std::getline(shard->json, head);
  Outcome<ScanPlan> plan = planOfJsonHead(head);
  if (const Problem* problem = std::get_if<Problem>(&plan)) {
    return notAScan(folder + "/" + kScanJson, problem->message);
  }
  shard->plan = std::get<ScanPlan>(std::move(plan));
  // The case file is compared by its bytes: hosts may reach it by other paths.
  shard->scan = Json::parse(head + kJsonTail);
  shard->scan.erase("shard");
  shard->scan.erase("case");
  std::getline(shard->csv, header);
  if (header + "\n" != tableHeader(shard->plan)) {
    return notAScan(folder + "/" + kScanTable, "its header line is not that of the scan its scan.json describes");
  }
  return shard;
}

// Why two shards' descriptions are not of one scan: the first entry that differs.
std::string differenceOf(const Json& scan, const Json& other) {
  for (const auto& [key, value] : scan.items()) {
    if (other.contains(key) && other[key] == value) continue;
    if (key == "case_digest") return "the case file's bytes differ (case_digest)";
    if (key == "options_digest") return "the options differ (options_digest)";
    return "its \"" + key + "\" differs";
  }
  return "its description has entries the other has not";
}

// The shards sorted by their index, checked to be every shard of one scan once.
std::optional<Problem> checkShards(std::vector<std::unique_ptr<ShardFiles>>& shards) {
  std::sort(shards.begin(), shards.end(),
            [](const auto& a, const auto& b) { return a->plan.shard.index < b->plan.shard.index; });
  const ShardFiles& first = *shards.front();
  const auto shardText = [](const Shard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
  };
  std::string missing;
  for (size_t i = 0; i < shards.size(); ++i) {
    const ShardFiles& shard = *shards[i];
    if (shard.scan != first.scan) {
      return Problem{ProblemKind::kFileProblem, shard.folder + ": not a shard of the scan in " + first.folder + ": " +
                                                    differenceOf(first.scan, shard.scan)};
    }
    if (shard.plan.shard.count != first.plan.shard.count) {
      return Problem{ProblemKind::kFileProblem, shard.folder + ": not a shard of the scan in " + first.folder +
                                                    ": it is shard " + shardText(shard.plan.shard) + ", that one " +
                                                    shardText(first.plan.shard)};
    }
    if (i > 0 && shard.plan.shard.index == shards[i - 1]->plan.shard.index) {
      return Problem{ProblemKind::kFileProblem, shards[i - 1]->folder + " and " + shard.folder + " both hold shard " +
                                                    shardText(shard.plan.shard)};
    }
  }
  const int32_t count = first.plan.shard.count;
  if (static_cast<int32_t>(shards.size()) != count) {
    // The first few missing shards are named; the shards given are sorted by their index.
    for (int32_t index = 1, i = 0; index <= count; ++index) {
      if (i < static_cast<int32_t>(shards.size()) && shards[static_cast<size_t>(i)]->plan.shard.index == index) {
        ++i;
      } else if (missing.size() > 200) {
        missing += ", …";
        break;
      } else {
        missing += (missing.empty() ? "" : ", ") + shardText({index, count});
      }
    }
    return Problem{ProblemKind::kFileProblem, "the folders hold " + std::to_string(shards.size()) + " of the scan's " +
                                                  std::to_string(count) + " shards; missing: " + missing};
  }
  return std::nullopt;
}

bool isNumber(const Json& record, const char* key) { return record.contains(key) && record[key].is_number(); }

// What the record's "inputs" give for an axis of the projectile or of a one-layer target's
// thickness, as the axis's text; nothing for a target (its inputs name it in the words of its
// form) or a stack's thickness.
std::optional<std::string> inputOf(const Json& inputs, ScanAxisKind kind) {
  const auto number = [&inputs](const char* section, const char* key) -> std::optional<std::string> {
    if (!inputs.contains(section) || !isNumber(inputs[section], key)) return std::nullopt;
    return shortestText(static_cast<float>(inputs[section][key].get<double>()));
  };
  switch (kind) {
    case ScanAxisKind::kEnergy: return number("projectile", "energy");
    case ScanAxisKind::kCharge: return number("projectile", "charge");
    case ScanAxisKind::kThickness: return number("target", "thickness");
    case ScanAxisKind::kTarget: return std::nullopt;
  }
  return std::nullopt;
}

// Why a point's record is not that of point `number` of the plan; nothing when it is.
std::optional<std::string> recordFault(const ScanPlan& plan, const Json& point, int32_t number) {
  if (!point.is_object()) return "not a point's record";
  if (!point.contains("point") || !point["point"].is_number_integer()) return "the record has no point number";
  if (point["point"].get<int64_t>() != number) {
    return "the record of point " + point["point"].dump() + " where point " + std::to_string(number) + " belongs";
  }
  const ScanPoint at = scanPoint(plan.axes, number);
  const Json folder = plan.pointFolders ? Json(pointFolderName(plan.axes, at)) : Json(nullptr);
  if (!point.contains("folder") || point["folder"] != folder) return "its \"folder\" is not that of the point";
  const bool hasInputs = point.contains("inputs");
  if (hasInputs && !point["inputs"].is_object()) return "its \"inputs\" are not a case's inputs";
  for (size_t i = 0; i < plan.axes.size(); ++i) {
    const char* column = axisColumn(plan.axes[i].kind);
    const std::string& value = plan.axes[i].values[at.at[i]];
    if (!point.contains(column)) return std::string("it has no ") + column;
    const Json& given = point[column];
    const bool same = plan.axes[i].kind == ScanAxisKind::kTarget
                          ? given.is_string() && given.get<std::string>() == value
                      : plan.axes[i].kind == ScanAxisKind::kCharge
                          ? given.is_number_integer() && std::to_string(given.get<int64_t>()) == value
                          : given.is_number() && shortestText(static_cast<float>(given.get<double>())) == value;
    if (!same) return std::string("its ") + column + " is not the axes' value " + value;
    if (hasInputs) {
      const std::optional<std::string> input = inputOf(point["inputs"], plan.axes[i].kind);
      const bool stack = point["inputs"].contains("layers");
      if (plan.axes[i].kind != ScanAxisKind::kTarget && !(stack && plan.axes[i].kind == ScanAxisKind::kThickness) &&
          input != value) {
        return std::string("its inputs do not have the axes' ") + column + " " + value;
      }
    }
  }
  if (!point.contains("status") || !point["status"].is_string() || !isStatusWord(point["status"].get<std::string>())) {
    return "its \"status\" is none of a point's";
  }
  if (!point.contains("message") || !point["message"].is_string()) return "it has no \"message\"";
  const bool completed = point["status"] == "ok";
  const bool results =
      isNumber(point, "final_energy_MeV_u") && isNumber(point, "qmean_out") && isNumber(point, "width") &&
      point.contains("equilibrium_ug_cm2") &&
      (point["equilibrium_ug_cm2"].is_null() || point["equilibrium_ug_cm2"].is_number()) &&
      point.contains("dominant") && isNumber(point["dominant"], "charge") && isNumber(point["dominant"], "fraction") &&
      (!plan.best ||
       (point.contains("best") && isNumber(point["best"], "thickness_ug_cm2") && isNumber(point["best"], "fraction")));
  if (completed && !results) return "a completed point without all its results";
  const Json warnings = point.value("warnings", Json::array());
  if (!warnings.is_array() || !std::all_of(warnings.begin(), warnings.end(), [](const Json& w) { return w.is_string(); })) {
    return "its \"warnings\" are not texts";
  }
  if (!completed && (point.contains("final_energy_MeV_u") || point.contains("dominant"))) {
    return "a failed point with results";
  }
  return std::nullopt;
}

// The next point's record of a shard, checked against the plan and against its row of scan.csv;
// its lines in the whole scan's files.
Outcome<PointLines> nextPoint(ShardFiles& shard, int32_t number, bool last, const ScanPlan& whole) {
  std::string line;
  ++shard.jsonLine;
  if (!std::getline(shard.json, line)) {
    return notAScan(jsonWhere(shard), "it ends before the record of point " + std::to_string(number));
  }
  if (!last) {
    if (line.empty() || line.back() != ',') {
      return notAScan(jsonWhere(shard), "a point's record without the comma after it");
    }
    line.pop_back();
  }
  const Json point = Json::parse(line, nullptr, false);
  if (point.is_discarded()) return notAScan(jsonWhere(shard), "not a point's record");
  if (const std::optional<std::string> fault = recordFault(shard.plan, point, number)) {
    return notAScan(jsonWhere(shard), *fault);
  }
  PointLines lines = pointLines(whole, point, number == static_cast<int32_t>(whole.total));
  std::string row;
  if (!std::getline(shard.csv, row) || row + "\n" != lines.row) {
    return notAScan(shard.folder + "/" + kScanTable,
                    "its row of point " + std::to_string(number) + " is not the point's record in scan.json");
  }
  return lines;
}

// After its last point a shard's scan.json holds the line that closes it, and either file nothing more.
std::optional<Problem> checkEnd(ShardFiles& shard) {
  std::string line, rest;
  ++shard.jsonLine;
  if (!std::getline(shard.json, line) || line + "\n" != kJsonTail || std::getline(shard.json, rest)) {
    return notAScan(jsonWhere(shard), "more than the line that closes the records after the last point's");
  }
  if (std::getline(shard.csv, rest)) {
    return notAScan(shard.folder + "/" + kScanTable, "a line after the row of its last point");
  }
  return std::nullopt;
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// Reads every point of the shards in point order, checking each; with `files`, adds it there.
std::optional<Problem> joinPoints(std::vector<std::unique_ptr<ShardFiles>>& shards, const ScanPlan& whole,
                                  ScanFiles* files) {
  const auto count = static_cast<int32_t>(shards.size());
  const auto total = static_cast<int32_t>(whole.total);
  for (int32_t number = 1; number <= total; ++number) {
    ShardFiles& shard = *shards[static_cast<size_t>((number - 1) % count)];
    Outcome<PointLines> lines = nextPoint(shard, number, number + count > total, whole);
    if (const Problem* problem = std::get_if<Problem>(&lines)) return *problem;
    if (files) {
      if (std::optional<Problem> problem = files->add(std::get<PointLines>(lines))) return problem;
    }
  }
  for (const auto& shard : shards) {
    if (std::optional<Problem> problem = checkEnd(*shard)) return problem;
  }
  return std::nullopt;
}

// The shards of the folders, opened at their first point and checked to be one scan's.
Outcome<std::vector<std::unique_ptr<ShardFiles>>> openShards(const std::vector<std::string>& folders) {
  std::vector<std::unique_ptr<ShardFiles>> shards;
  for (const std::string& folder : folders) {
    Outcome<std::unique_ptr<ShardFiles>> shard = openShard(folder);
    if (const Problem* problem = std::get_if<Problem>(&shard)) return *problem;
    shards.push_back(std::get<std::unique_ptr<ShardFiles>>(std::move(shard)));
  }
  if (std::optional<Problem> problem = checkShards(shards)) return *problem;
  return shards;
}

}  // namespace

int mergeCommand(const std::vector<std::string>& shardFolders, const std::string& outputFolder, std::ostream& err) {
  const auto fail = [&err](const Problem& problem) {
    err << "korvel merge: " << problem.message << "\n";
    return exitStatusOf(problem.kind);
  };
  for (const std::string& folder : shardFolders) {
    if (sameFolder(folder, outputFolder)) {
      return fail(problemAt(ProblemKind::kInvalidInput, "-o", outputFolder,
                            "a folder other than the shards' (merge never writes over a shard)"));
    }
  }
  // Every record is checked in a first reading, so that a refusal changes nothing on disk.
  using Shards = std::vector<std::unique_ptr<ShardFiles>>;
  Outcome<Shards> checked = openShards(shardFolders);
  if (const Problem* problem = std::get_if<Problem>(&checked)) return fail(*problem);
  ScanPlan whole = std::get<Shards>(checked).front()->plan;
  whole.shard = {};
  if (std::optional<Problem> problem = joinPoints(std::get<Shards>(checked), whole, nullptr)) return fail(*problem);

  Outcome<Shards> shards = openShards(shardFolders);
  if (const Problem* problem = std::get_if<Problem>(&shards)) return fail(*problem);
  std::error_code error;
  std::filesystem::create_directories(outputFolder, error);
  Outcome<std::unique_ptr<FolderLock>> lock = FolderLock::take(outputFolder, "korvel merge");
  if (const Problem* problem = std::get_if<Problem>(&lock)) return fail(*problem);
  if (std::optional<Problem> problem = removeEarlierScan(outputFolder)) return fail(*problem);
  ScanFiles files;
  if (std::optional<Problem> problem = files.open(outputFolder, whole)) return fail(*problem);
  if (std::optional<Problem> problem = joinPoints(std::get<Shards>(shards), whole, &files)) return fail(*problem);
  if (std::optional<Problem> problem = files.finish()) return fail(*problem);
  return kExitSuccess;
}

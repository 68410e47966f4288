#include "cli/scan.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/output_folder.h"
#include "cli/run_command.h"
#include "cli/scan_plots.h"
#include "analysis/scan_table.h"
#include "case/strings.h"
#include "analysis/summary_json.h"
#include "input/exit_status.h"

namespace {

constexpr const char* kScanTable = "scan.csv";
constexpr const char* kScanJson = "scan.json";

// Runs one point into its folder under `folder`.
PointResult runPoint(const CaseSettings& base, const ScanPlan& plan, const ScanPoint& point,
                     const std::filesystem::path& folder) {
  PointResult result;
  Outcome<CaseInputs> resolved = resolveCase(pointSettings(base, plan.axes, point));
  if (const Problem* problem = std::get_if<Problem>(&resolved)) return pointResultOf(*problem);
  result.inputs = std::get<CaseInputs>(std::move(resolved));
  CaseRunSettings settings;
  settings.folder = folder / pointFolderName(plan.axes, point);
  settings.equilibriumTolerance = plan.tolerance;
  settings.best = plan.best;
  if (std::optional<Problem> problem = prepareOutputFolder(settings.folder)) {
    result.exitStatus = exitStatusOf(problem->kind);
    result.message = problem->message;
    return result;
  }
  return pointResultOf(*result.inputs, calculateCase(*result.inputs, settings));
}

// Points done of all, and the time left at the pace so far, on a terminal.
void showProgress(std::ostream& err, size_t done, size_t total, std::chrono::steady_clock::time_point start) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  err << "\r[scan] " << done << " of " << total << " points";
  if (done > 0 && done < total) {
    err << ", about " << static_cast<long>(elapsed / static_cast<double>(done) * static_cast<double>(total - done) + 0.5)
        << " s left   ";
  }
  err << std::flush;
}

// Runs every point of the plan on `jobs` threads; the results in point order.
std::vector<PointResult> runPoints(const CaseSettings& base, const ScanPlan& plan, const std::filesystem::path& folder,
                                   int32_t jobs, bool progress, std::ostream& err) {
  std::vector<PointResult> results(plan.points.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  const auto work = [&] {
    for (size_t i = next++; i < plan.points.size(); i = next++) {
      results[i] = runPoint(base, plan, plan.points[i], folder);
      ++done;
    }
  };
  std::vector<std::thread> threads;
  const size_t count = std::min(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(plan.points.size(), 1));
  for (size_t t = 0; t < count; ++t) threads.emplace_back(work);
  const auto start = std::chrono::steady_clock::now();
  while (progress && done < plan.points.size()) {
    showProgress(err, done, plan.points.size(), start);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  for (std::thread& thread : threads) thread.join();
  if (progress) err << "\r" << std::string(60, ' ') << "\r" << std::flush;
  return results;
}

int refuse(std::ostream& err, const char* command, const Problem& problem) {
  err << command << ": " << problem.message << "\n";
  return exitStatusOf(problem.kind);
}

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

Outcome<Shard> parseShard(const std::string& text) {
  Shard shard;
  const size_t slash = text.find('/');
  const auto whole = [](std::string_view part, int32_t& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size();
  };
  if (slash == std::string::npos || !whole(std::string_view(text).substr(0, slash), shard.index) ||
      !whole(std::string_view(text).substr(slash + 1), shard.count) || shard.count < 1 || shard.index < 1 ||
      shard.index > shard.count) {
    return problemAt(ProblemKind::kInvalidInput, "--shard", "\"" + text + "\"", "K/N with 1 ≤ K ≤ N, such as 2/3");
  }
  return shard;
}

int scanCommand(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  Outcome<CaseSettings> settings = caseSettingsOf(options.run);
  if (const Problem* problem = std::get_if<Problem>(&settings)) return refuse(err, "korvel scan", *problem);
  const CaseSettings& base = std::get<CaseSettings>(settings);
  Outcome<std::vector<ScanAxis>> axes = scanAxes(base.scan, options.axes);
  if (const Problem* problem = std::get_if<Problem>(&axes)) return refuse(err, "korvel scan", *problem);

  ScanPlan plan;
  plan.casePath = options.run.casePath;
  plan.axes = std::get<std::vector<ScanAxis>>(std::move(axes));
  plan.best = options.run.best;
  plan.tolerance = options.run.equilibriumTolerance;
  std::vector<ScanPoint> all = scanPoints(plan.axes);
  plan.total = all.size();
  if (!options.shard.empty()) {
    Outcome<Shard> shard = parseShard(options.shard);
    if (const Problem* problem = std::get_if<Problem>(&shard)) return refuse(err, "korvel scan", *problem);
    plan.shard = std::get<Shard>(shard);
  }
  for (const ScanPoint& point : all) {
    if (!plan.shard || (point.number - 1) % plan.shard->count == plan.shard->index - 1) plan.points.push_back(point);
  }
  // The charge of --best must be one the projectile can have (the projectile is no axis).
  if (plan.best) {
    const Outcome<CaseInputs> first = resolveCase(pointSettings(base, plan.axes, all.front()));
    if (const CaseInputs* inputs = std::get_if<CaseInputs>(&first)) {
      if (std::optional<Problem> problem = checkBestCharge(inputs->projectile.Z, *plan.best)) {
        return refuse(err, "korvel scan", *problem);
      }
    }
  }

  std::filesystem::path folder = options.run.outputFolder;
  if (folder.empty()) folder = defaultOutputFolder(options.run.casePath).string() + "-scan";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const char* name : {kScanTable, kScanJson}) std::filesystem::remove(folder / name, error);
  if (!std::filesystem::is_directory(folder)) {
    return refuse(err, "korvel scan", {ProblemKind::kFileProblem, "cannot make the output folder " + folder.string()});
  }

  const int32_t jobs = options.jobs > 0 ? options.jobs : static_cast<int32_t>(std::thread::hardware_concurrency());
  const bool progress = !options.run.quiet && ::isatty(STDERR_FILENO) == 1;
  const std::vector<PointResult> results = runPoints(base, plan, folder, jobs, progress, err);

  int status = kExitSuccess;
  size_t failed = 0, warned = 0;
  for (const PointResult& result : results) {
    if (result.exitStatus != kExitSuccess) {
      if (status == kExitSuccess) status = result.exitStatus;
      ++failed;
    }
    if (result.summary && !result.summary->warnings.empty()) ++warned;
  }
  for (const auto& [name, text] : {std::pair{kScanTable, scanTable(plan, results)},
                                   std::pair{kScanJson, scanJson(plan, results).dump(2) + "\n"}}) {
    if (std::optional<Problem> problem = writeTextFile(folder / name, text)) return refuse(err, "korvel scan", *problem);
  }
  if (!options.run.plotFormats.empty()) {
    const char* path = std::getenv("PATH");
    const PlotOutcome plots = drawScanPlots(folder, plotRequest(options.run.plotFormats), path ? path : "");
    if (plots.status != PlotStatus::Drawn) err << "korvel scan: warning: no pictures: " << plots.message << "\n";
  }
  if (failed > 0) {
    err << "korvel scan: " << failed << " of " << plan.points.size() << " points failed; see their rows in "
        << (folder / kScanTable).string() << "\n";
  }
  if (warned > 0) {
    err << "korvel scan: " << warned << " of " << plan.points.size()
        << " points lie outside the model's range; see the warnings column of " << (folder / kScanTable).string()
        << "\n";
  }
  if (!options.run.quiet) {
    out << plan.points.size() << " points in " << (folder / kScanTable).string() << (failed > 0 ? ", " : "")
        << (failed > 0 ? std::to_string(failed) + " failed" : "") << "\n";
  }
  return status;
}

int mergeCommand(const std::vector<std::string>& shardFolders, const std::string& outputFolder, std::ostream& err) {
  const auto fail = [&err](const std::string& message) {
    err << "korvel merge: " << message << "\n";
    return kExitFileError;
  };
  std::optional<Json> common;
  std::map<int64_t, Json> points;
  std::map<int64_t, std::string> rows;
  std::optional<std::string> header;
  for (const std::string& folder : shardFolders) {
    const std::optional<std::string> json = readText(std::filesystem::path(folder) / kScanJson);
    const std::optional<std::string> csv = readText(std::filesystem::path(folder) / kScanTable);
    if (!json || !csv) return fail("no scan.json and scan.csv in " + folder);
    Json shard = Json::parse(*json, nullptr, false);
    if (shard.is_discarded() || !shard.contains("points")) return fail(folder + "/scan.json is not a scan's");
    for (const Json& point : shard["points"]) points[point["point"].get<int64_t>()] = point;
    shard.erase("points");
    shard.erase("shard");
    if (common && *common != shard) return fail(folder + " holds a shard of another scan");
    common = shard;
    std::istringstream lines(*csv);
    std::string line;
    std::getline(lines, line);
    if (header && *header != line) return fail(folder + "/scan.csv has other columns");
    header = line;
    while (std::getline(lines, line)) rows[std::stoll(line.substr(0, line.find(',')))] = line;
  }
  const auto total = (*common)["points_total"].get<int64_t>();
  if (static_cast<int64_t>(points.size()) != total || static_cast<int64_t>(rows.size()) != total ||
      points.begin()->first != 1 || points.rbegin()->first != total) {
    return fail("the shards hold " + std::to_string(points.size()) + " of the scan's " + std::to_string(total) +
                " points");
  }
  Json merged = *common;
  merged["points"] = Json::array();
  for (auto& [number, point] : points) merged["points"].push_back(std::move(point));
  std::string table = *header + "\n";
  for (const auto& [number, row] : rows) table += row + "\n";
  std::error_code error;
  std::filesystem::create_directories(outputFolder, error);
  for (const auto& [name, text] : {std::pair{kScanTable, table}, std::pair{kScanJson, merged.dump(2) + "\n"}}) {
    if (std::optional<Problem> problem = writeTextFile(std::filesystem::path(outputFolder) / name, text)) {
      return fail(problem->message);
    }
  }
  return kExitSuccess;
}

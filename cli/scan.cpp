#include "cli/scan.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli/output_folder.h"
#include "cli/run_command.h"
#include "cli/scan_folder.h"
#include "cli/scan_plots.h"
#include "input/exit_status.h"

namespace {

// Runs one point: into its folder under `folder`, or in memory alone for an empty `folder`.
PointResult runPoint(const CaseSettings& base, const ScanPlan& plan, const ScanPoint& point,
                     const std::filesystem::path& folder) {
  Outcome<CaseInputs> resolved = resolveCase(pointSettings(base, plan.axes, point));
  if (const Problem* problem = std::get_if<Problem>(&resolved)) return pointResultOf(*problem);
  const CaseInputs& inputs = std::get<CaseInputs>(resolved);
  CaseRunSettings settings;
  if (!folder.empty()) settings.folder = folder / pointFolderName(plan.axes, point);
  settings.equilibriumTolerance = plan.tolerance;
  settings.best = plan.best;
  if (std::optional<Problem> problem = folder.empty() ? std::nullopt : prepareOutputFolder(settings.folder)) {
    PointResult result = pointResultOf(*problem);
    result.inputs = inputs;
    return result;
  }
  return pointResultOf(inputs, calculateCase(inputs, settings));
}

// A point ready for the scan's files: its lines, and what the scan's tally needs.
struct FinishedPoint {
  int exitStatus = kExitSuccess;
  bool warned = false;  // completed outside the model's range
  PointLines lines;
};

// Runs the shard's i-th point and makes its lines.
FinishedPoint finishPoint(const CaseSettings& base, const ScanPlan& plan, size_t i, const std::filesystem::path& folder) {
  const ScanPoint point = scanPoint(plan.axes, shardPointNumber(plan, i));
  const PointResult result = runPoint(base, plan, point, folder);
  FinishedPoint finished;
  finished.exitStatus = result.exitStatus;
  finished.warned = result.summary && !result.summary->warnings.empty();
  finished.lines = pointLines(plan, pointJson(plan, point, result), i + 1 == shardPointCount(plan));
  return finished;
}

// Points done of all, and the time left at the pace so far, on a terminal; redrawn at most four
// times a second.
class ScanProgress {
 public:
  ScanProgress(std::ostream& err, size_t total, bool shown) : err_(err), total_(total), shown_(shown) {}
  ~ScanProgress() {
    if (shown_ && drawn_) err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }
  void show(size_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || (drawn_ && now - drawnAt_ < std::chrono::milliseconds(250))) return;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    err_ << "\r[scan] " << done << " of " << total_ << " points";
    if (done > 0 && done < total_) {
      err_ << ", about "
           << static_cast<long>(elapsed / static_cast<double>(done) * static_cast<double>(total_ - done) + 0.5)
           << " s left   ";
    }
    err_ << std::flush;
    drawn_ = true;
    drawnAt_ = now;
  }

 private:
  std::ostream& err_;
  size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), drawnAt_;
};

// Runs points 0 … count − 1 with `run` on `threads` threads and hands each result to `take` in
// point order, on the calling thread, as soon as it and all before it are done. A thread starts
// a point only while fewer than `window` points wait for those before them, so the results held
// at once are bounded by the window, not by the number of points. `take` returns false to stop:
// no further point is started, and the points under way are finished but not taken. `tick` is
// called with the points taken, at least four times a second.
void runInPointOrder(size_t count, size_t threads, size_t window, const std::function<FinishedPoint(size_t)>& run,
                     const std::function<bool(const FinishedPoint&)>& take, const std::function<void(size_t)>& tick) {
  std::mutex mutex;
  std::condition_variable finished, room;
  std::map<size_t, FinishedPoint> waiting;
  size_t next = 0, taken = 0;
  bool stopped = false;
  const auto work = [&] {
    std::unique_lock lock(mutex);
    while (true) {
      room.wait(lock, [&] { return stopped || next >= count || next < taken + window; });
      if (stopped || next >= count) return;
      const size_t i = next++;
      lock.unlock();
      FinishedPoint result = run(i);
      lock.lock();
      waiting.emplace(i, std::move(result));
      finished.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  std::unique_lock lock(mutex);
  while (taken < count && !stopped) {
    if (!finished.wait_for(lock, std::chrono::milliseconds(250), [&] { return waiting.count(taken) > 0; })) {
      tick(taken);
      continue;
    }
    auto node = waiting.extract(taken);
    lock.unlock();
    const bool more = take(node.mapped());
    tick(taken + 1);
    lock.lock();
    ++taken;
    stopped = !more;
    room.notify_all();
  }
  lock.unlock();
  for (std::thread& thread : pool) thread.join();
}

// The threads of a scan: those asked for (0: the machine's cores), at most the machine's cores
// and the points; at least one.
size_t threadCount(int32_t asked, size_t points) {
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  const size_t wanted = asked > 0 ? static_cast<size_t>(asked) : cores;
  return std::max<size_t>(std::min({wanted, cores, points}), 1);
}

// What the points of a scan gave, as they were written.
struct ScanTally {
  int status = kExitSuccess;  // of the first point that failed
  size_t failed = 0;
  size_t warned = 0;  // points outside the model's range
  std::optional<Problem> unwritten;  // the scan's files could not be written: the scan stopped there
};

// Runs the shard's points (into their folders under `folder`, in memory alone for an empty one)
// and adds each point's lines to the scan's files in point order, with the progress on `err`
// while they run.
ScanTally runScanPoints(const CaseSettings& base, const ScanPlan& plan, const std::filesystem::path& folder,
                        int32_t jobs, bool showProgress, std::ostream& err, ScanFiles& files) {
  const size_t count = shardPointCount(plan);
  const size_t threads = threadCount(jobs, count);
  ScanTally tally;
  ScanProgress progress(err, count, showProgress);
  runInPointOrder(
      count, threads, 4 * threads, [&](size_t i) { return finishPoint(base, plan, i, folder); },
      [&](const FinishedPoint& point) {
        tally.unwritten = files.add(point.lines);
        tally.warned += point.warned ? 1 : 0;
        if (point.exitStatus != kExitSuccess) {
          if (tally.status == kExitSuccess) tally.status = point.exitStatus;
          ++tally.failed;
        }
        return !tally.unwritten;
      },
      [&progress](size_t taken) { progress.show(taken); });
  return tally;
}

int refuse(std::ostream& err, const Problem& problem) {
  err << "korvel scan: " << problem.message << "\n";
  return exitStatusOf(problem.kind);
}

// The plan of the scan the options describe: its axes, shard and records; the problem that
// keeps it from starting.
Outcome<ScanPlan> scanPlan(const ScanOptions& options, const CaseSettings& base) {
  Outcome<std::vector<ScanAxis>> axes = scanAxes(base.scan, options.axes);
  if (const Problem* problem = std::get_if<Problem>(&axes)) return *problem;
  ScanPlan plan;
  plan.casePath = options.run.casePath;
  plan.axes = std::get<std::vector<ScanAxis>>(std::move(axes));
  plan.total = scanPointCount(plan.axes);
  plan.best = options.run.best;
  plan.tolerance = options.run.equilibriumTolerance;
  plan.pointFolders = options.pointFolders;
  if (options.shard) {
    Outcome<Shard> shard = parseShard(*options.shard);
    if (const Problem* problem = std::get_if<Problem>(&shard)) return *problem;
    plan.shard = std::get<Shard>(shard);
  }
  if (!plan.casePath.empty()) {
    std::ifstream file(plan.casePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    plan.caseDigest = digestOf(bytes.str());
  }
  plan.optionsDigest = digestOf(options.resultOptions);
  // The charge of --best must be one the projectile can have (the projectile is no axis).
  if (plan.best) {
    const Outcome<CaseInputs> first = resolveCase(pointSettings(base, plan.axes, scanPoint(plan.axes, 1)));
    if (const CaseInputs* inputs = std::get_if<CaseInputs>(&first)) {
      if (std::optional<Problem> problem = checkBestCharge(inputs->projectile.Z, *plan.best)) return *problem;
    }
  }
  return plan;
}

// The scan's folder made, locked for `command` and cleared of an earlier scan's files.
Outcome<std::unique_ptr<FolderLock>> prepareScanFolder(const std::filesystem::path& folder,
                                                       const std::string& command) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) {
    return Problem{ProblemKind::kFileProblem, "cannot make the output folder " + folder.string()};
  }
  Outcome<std::unique_ptr<FolderLock>> lock = FolderLock::take(folder, command);
  if (std::holds_alternative<Problem>(lock)) return lock;
  if (std::optional<Problem> problem = removeEarlierScan(folder)) return *problem;
  return lock;
}

}  // namespace

Outcome<Shard> parseShard(const std::string& text) {
  Shard shard;
  const size_t slash = text.find('/');
  // The number must fill its whole part, so "2x/3" and "/3" are refused. "2/3/4" is too, since its
  // second part "3/4" stops being a number at the slash.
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
  if (const Problem* problem = std::get_if<Problem>(&settings)) return refuse(err, *problem);
  const CaseSettings& base = std::get<CaseSettings>(settings);
  Outcome<ScanPlan> planned = scanPlan(options, base);
  if (const Problem* problem = std::get_if<Problem>(&planned)) return refuse(err, *problem);
  const ScanPlan& plan = std::get<ScanPlan>(planned);

  std::filesystem::path folder = options.run.outputFolder;
  if (folder.empty()) folder = defaultOutputFolder(options.run.casePath).string() + "-scan";
  Outcome<std::unique_ptr<FolderLock>> lock = prepareScanFolder(folder, options.run.commandLine);
  if (const Problem* problem = std::get_if<Problem>(&lock)) return refuse(err, *problem);
  ScanFiles files;
  if (std::optional<Problem> problem = files.open(folder, plan)) return refuse(err, *problem);

  const ScanTally tally = runScanPoints(base, plan, plan.pointFolders ? folder : std::filesystem::path(), options.jobs,
                                        !options.run.quiet && ::isatty(STDERR_FILENO) == 1, err, files);
  std::optional<Problem> unwritten = tally.unwritten;
  if (!unwritten) unwritten = files.finish();
  if (unwritten) return refuse(err, *unwritten);
  if (!options.run.plotFormats.empty()) {
    const char* path = std::getenv("PATH");
    const PlotOutcome plots = drawScanPlots(folder, plotRequest(options.run.plotFormats), path ? path : "");
    if (plots.status != PlotStatus::Drawn) err << "korvel scan: warning: no pictures: " << plots.message << "\n";
  }
  const size_t count = shardPointCount(plan);
  if (tally.failed > 0) {
    err << "korvel scan: " << tally.failed << " of " << count << " points failed; see their rows in "
        << (folder / kScanTable).string() << "\n";
  }
  if (tally.warned > 0) {
    err << "korvel scan: " << tally.warned << " of " << count
        << " points lie outside the model's range; see the warnings column of " << (folder / kScanTable).string()
        << "\n";
  }
  if (!options.run.quiet) {
    out << count << " points in " << (folder / kScanTable).string()
        << (tally.failed > 0 ? ", " + std::to_string(tally.failed) + " failed" : "") << "\n";
  }
  return tally.status;
}

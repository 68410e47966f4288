/*
 * Turns requests from Python into calculations and hands back their results. Settings are merged
 * from the case file and the keywords, then resolved and checked while the interpreter's lock is
 * held; the lock is released for the calculation. A single case computes on the calling thread and
 * reaches Python through hooks that take the lock back for a moment. A scan computes on worker
 * threads that touch no Python object and leaves progress and Ctrl-C to the calling thread. A
 * Python error raised meanwhile is kept and thrown once the lock is held again.
 */
#include "python/calculations.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "analysis/exit_statuses.h"
#include "case/case_file.h"
#include "case/scan_axes.h"
#include "case/strings.h"
#include "input/exit_status.h"
#include "python/keywords.h"
#include "text/text_format.h"

namespace py = pybind11;

namespace {

void check(const std::optional<Problem>& problem) {
  if (problem) throw KorvelFailure{exitStatusOf(problem->kind), problem->message};
}

// The case file's settings with the keywords on top.
CaseSettings settingsOf(const RunRequest& request) {
  // Stays default-constructed without a case file, so that the keywords alone make the case.
  CaseSettings file;
  if (request.casePath) file = valueOrFailure(readCaseFile(*request.casePath));
  return withOverrides(std::move(file), valueOrFailure(keywordSettings(request.keywords)));
}

void checkTolerance(double tolerance) {
  // Written as a negated comparison so that NaN, for which every ordering is false, is refused
  // along with zero and negative numbers; isfinite adds infinity.
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
    throw KorvelFailure{kExitInputError, problemAt(ProblemKind::kInvalidInput, "equilibrium_tolerance=",
                                                   shortestText(tolerance), "a positive number of percentage points")
                                             .message};
  }
}

// The hooks of a run on the interpreter's thread: the progress callable and the Ctrl-C check,
// each with the interpreter's lock taken for the moment. The first error (KeyboardInterrupt
// or the callable's) stops the run and is raised after it.
class InterpreterHooks {
 public:
  explicit InterpreterHooks(py::object progress) : progress_(std::move(progress)) {}

  void progress(float thickness) {
    // Both tests come before the lock is taken: is_none only compares a pointer, so a run without
    // a callable does not wait for the interpreter here.
    if (progress_.is_none() || error_) return;
    py::gil_scoped_acquire gil;
    try {
      progress_(thickness);
    } catch (py::error_already_set& error) {
      // Kept instead of thrown on, so that no Python exception unwinds through the calculation;
      // interrupt() then reports it and asks for the stop.
      error_ = std::move(error);
    }
  }

  bool interrupt() {
    if (error_) return true;
    py::gil_scoped_acquire gil;
    // A nonzero return means that a signal handler raised; error_already_set takes that error over
    // and clears it from the interpreter.
    if (PyErr_CheckSignals() != 0) error_ = py::error_already_set();
    return error_.has_value();
  }

  // Raises the error that stopped the run, if any (with the lock held).
  void raise() {
    if (error_) throw std::move(*error_);
  }

 private:
  py::object progress_;
  std::optional<py::error_already_set> error_;
};

// The run with how it ended, as a scan's row tells it.
RunResult resultOf(const CaseInputs& inputs, CaseRun run) {
  // Taken first, since the next statement moves the run away.
  const PointResult point = pointResultOf(inputs, run);
  return {inputs, std::move(run), point.exitStatus, point.message};
}

}  // namespace

RunResult runCase(const RunRequest& request) {
  const CaseSettings settings = settingsOf(request);
  if (settings.scan.any()) {
    throw KorvelFailure{kExitInputError,
                        problemAt(ProblemKind::kInvalidInput, settings.source + ": [scan]", "the axes of a scan",
                                  "a case without [scan] for korvel.run; korvel.scan runs every point of the axes")
                            .message};
  }
  const CaseInputs inputs = valueOrFailure(resolveCase(settings));
  // Waits for the resolved case, because the charge is judged against the projectile's Z.
  if (request.best) check(checkBestCharge(inputs.projectile.Z, *request.best, "best="));
  checkTolerance(request.equilibriumTolerance);

  InterpreterHooks hooks(request.progress);
  CaseRunSettings run;
  run.equilibriumTolerance = request.equilibriumTolerance;
  run.best = request.best;
  // Both lambdas refer to `hooks`, which has to outlive calculateCase; it does, as a local of this
  // function.
  run.progress = [&hooks](float thickness) { hooks.progress(thickness); };
  run.interrupt = [&hooks] { return hooks.interrupt(); };
  CaseRun calculated;
  {
    // The inner scope gives the lock back before raise(), which handles a Python error.
    py::gil_scoped_release release;
    calculated = calculateCase(inputs, run);
  }
  hooks.raise();
  return resultOf(inputs, std::move(calculated));
}

ScanResult runScan(const ScanRequest& request) {
  const CaseSettings base = settingsOf(request.run);
  ScanSettings axes;
  for (const auto& [key, value] : request.axes) {
    const std::string name = key.cast<std::string>();
    Setting<std::string>& axis = name == "energy"   ? axes.energy
                                 : name == "target" ? axes.target
                                 : name == "charge" ? axes.charge
                                                    : axes.thickness;
    // For example, energy=[10, 20] is stored as the text "10,20" with the origin "energy=".
    axis = Given<std::string>{valueOrFailure(axisText(value, name + "=")), name + "="};
  }
  if (!axes.any() && !base.scan.any()) {
    throw KorvelFailure{kExitInputError,
                        problemAt(ProblemKind::kInvalidInput, "korvel.scan", "no axis",
                                  "a list of values for at least one of energy=, target=, charge=, thickness=, or "
                                  "[scan] in the case file")
                            .message};
  }
  ScanResult result;
  result.plan.casePath = request.run.casePath.value_or("");
  result.plan.axes = valueOrFailure(scanAxes(base.scan, axes));
  for (ScanAxis& axis : result.plan.axes) {
    // Puts an axis named as a command-line option into keyword form: "--energy" becomes "energy=".
    if (axis.name.starts_with("--")) axis.name = axis.name.substr(2) + "=";
  }
  result.plan.points = scanPoints(result.plan.axes);
  result.plan.total = result.plan.points.size();
  result.plan.best = request.run.best;
  result.plan.tolerance = request.run.equilibriumTolerance;
  checkTolerance(request.run.equilibriumTolerance);
  if (request.run.best) {
    // Only the first point's projectile is tested against the best charge. If that point does not
    // resolve, the test is passed over and a worker records the problem as the point's own result.
    const Outcome<CaseInputs> first = resolveCase(pointSettings(base, result.plan.axes, result.plan.points.front()));
    if (const CaseInputs* inputs = std::get_if<CaseInputs>(&first)) {
      check(checkBestCharge(inputs->projectile.Z, *request.run.best, "best="));
    }
  }

  const size_t count = result.plan.points.size();
  // Sized before the threads start: each worker writes to the indexes it drew, and no element
  // moves while others write.
  result.points.resize(count);
  result.runs.resize(count);
  std::atomic<size_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    // The atomic increment hands an index to one thread only. With 3 points, a thread that draws 3
    // or more leaves the loop.
    for (size_t i = next++; i < count && !stop; i = next++) {
      Outcome<CaseInputs> resolved = resolveCase(pointSettings(base, result.plan.axes, result.plan.points[i]));
      if (const Problem* problem = std::get_if<Problem>(&resolved)) {
        result.points[i] = pointResultOf(*problem);
      } else {
        CaseRunSettings settings;
        settings.equilibriumTolerance = result.plan.tolerance;
        settings.best = result.plan.best;
        settings.interrupt = [&stop] { return stop.load(); };
        const CaseInputs& inputs = std::get<CaseInputs>(resolved);
        result.runs[i] = resultOf(inputs, calculateCase(inputs, settings));
        result.points[i] = pointResultOf(inputs, result.runs[i]->run);
      }
      // Counted after the point's results are stored, and for unresolved points too, so that
      // `done` can reach `count`.
      ++done;
    }
  };

  // The interpreter's thread waits for the workers, passes on the progress and watches for
  // Ctrl-C, which stops every point at its next output thickness.
  std::optional<py::error_already_set> error;
  {
    py::gil_scoped_release release;
    const int32_t jobs = request.jobs > 0 ? request.jobs : static_cast<int32_t>(std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0, which max raises to 1. There are no more threads than
    // points: 8 jobs for 3 points start 3.
    for (size_t t = 0; t < std::min(static_cast<size_t>(std::max(jobs, 1)), count); ++t) threads.emplace_back(work);
    // A value that `finished` cannot have, so the first pass reports progress even with no point
    // done.
    size_t told = count + 1;
    while (true) {
      // One snapshot serves both the callable and the exit test, so a scan that ends without an
      // error has reported (count, count).
      const size_t finished = done.load();
      {
        py::gil_scoped_acquire gil;
        if (!error && PyErr_CheckSignals() != 0) error = py::error_already_set();
        if (!error && !request.run.progress.is_none() && finished != told) {
          try {
            request.run.progress(finished, count);
          } catch (py::error_already_set& raised) {
            error = std::move(raised);
          }
          told = finished;
        }
      }
      if (error) stop = true;
      if (finished == count || stop) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The threads use locals of this function by reference, and destroying a thread that was not
    // joined would terminate the process.
    for (std::thread& thread : threads) thread.join();
  }
  if (error) throw std::move(*error);
  return result;
}

RefreshRow incidentCrossSections(const py::dict& keywords) {
  CaseSettings settings = valueOrFailure(keywordSettings(keywords));
  if (!settings.target.thickness) {
    settings.target.thickness = Given<QuantityValue>{{QuantityKind::kArealDensity, 1.0}, "thickness="};
  }
  const CaseInputs inputs = valueOrFailure(resolveCase(settings));
  // The run stops at its first output thickness; the set computed at the start is the one.
  CaseRunSettings run;
  run.interrupt = [] { return true; };
  CaseRun calculated;
  {
    py::gil_scoped_release release;
    calculated = calculateCase(inputs, run);
  }
  // No set at all means that the calculation ended before its first one, so its outcome is thrown
  // as the failure.
  if (calculated.refreshes.empty()) {
    throw KorvelFailure{exitStatusOf(calculated.outcome), fromCodePage437(calculated.outcome.message)};
  }
  return calculated.refreshes.front();
}

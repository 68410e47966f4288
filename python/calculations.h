#pragma once
// The calculations the module runs: one case, the points of a scan on threads, the cross
// sections at the incident energy. The interpreter's lock is released while they compute and
// taken briefly at every output thickness, where a pending Ctrl-C stops the run.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/case_run.h"
#include "analysis/exit_statuses.h"
#include "analysis/scan_table.h"
#include "case/case.h"

// A failure before or instead of a calculation, with the exit status of its class; the
// module raises it as the korvel exception of that class.
struct KorvelFailure {
  int exitStatus;
  std::string message;
};

// The value of an outcome, or its problem thrown as a KorvelFailure of the problem's class.
template <typename T>
T valueOrFailure(Outcome<T> outcome) {
  if (const Problem* problem = std::get_if<Problem>(&outcome))
    throw KorvelFailure{exitStatusOf(problem->kind), problem->message};
  return std::get<T>(std::move(outcome));
}

// What a run of one case is asked for: the case file (may be none), the keywords on top of it,
// the summary's settings and the progress callable (None, or called with the thickness).
struct RunRequest {
  std::optional<std::string> casePath;
  pybind11::dict keywords;
  std::optional<int32_t> best;
  double equilibriumTolerance = kDefaultEquilibriumTolerance;
  pybind11::object progress;
};

// A case's run as the module keeps it: the inputs as used and the run with its rows; `exitStatus`
// and `message` tell how it ended.
struct RunResult {
  CaseInputs inputs;
  CaseRun run;
  int exitStatus = 0;
  std::string message;
};

// Runs one case. Throws KorvelFailure for a case that cannot be run (its file, its keywords, its
// values) and pybind11::error_already_set for KeyboardInterrupt or an error of the progress
// callable; a calculation that stopped is a result with its status.
RunResult runCase(const RunRequest& request);

// The axes of a scan by keyword: energy=, target=, charge=, thickness= (lists, arrays, or texts
// as on the command line), and the threads.
struct ScanRequest {
  RunRequest run;  // the case but for the axes; progress called with (points done, points)
  pybind11::dict axes;
  int32_t jobs = 0;  // 0: the machine's cores
};

struct ScanResult {
  ScanPlan plan;
  std::vector<PointResult> points;
  std::vector<std::optional<RunResult>> runs;  // none for a point whose case did not resolve
};

// Runs every point of the scan side by side. Throws as runCase does for the scan's case and
// axes; a failed point is a result.
ScanResult runScan(const ScanRequest& request);

// The reference cross sections at the incident energy and charge of the case, scaled by its
// factors: the first set of its cross_sections.csv. A case without thickness gets a small one,
// since no thickness enters.
RefreshRow incidentCrossSections(const pybind11::dict& keywords);

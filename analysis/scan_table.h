#pragma once
// The results of a scan for machines: scan.csv, one row per point (its axis values, how it
// ended, the answers of its summary), and scan.json, the same with each point's inputs and the
// scan's axes. `korvel scan` writes them; the Python module's scan gives the same table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/case_run.h"
#include "analysis/summary.h"
#include "analysis/summary_json.h"
#include "case/case.h"
#include "case/scan_axes.h"
#include "input/exit_status.h"

// One shard of a scan: the points numbered K, K + N, K + 2N, …
struct Shard {
  int32_t index = 1;
  int32_t count = 1;
};

// How one point of the scan ended.
struct PointResult {
  int exitStatus = kExitSuccess;
  std::string message;               // why it failed
  std::optional<CaseInputs> inputs;  // when the case resolved
  std::optional<RunSummary> summary;
};

// The point's result from its resolved inputs and its run.
PointResult pointResultOf(const CaseInputs& inputs, const CaseRun& run);

// The point's result when its case did not resolve.
PointResult pointResultOf(const Problem& problem);

// Everything of one scan that its table and JSON describe.
struct ScanPlan {
  std::string casePath;
  std::vector<ScanAxis> axes;
  std::vector<ScanPoint> points;  // this shard's
  size_t total = 0;               // points of the whole scan
  std::optional<int32_t> best;
  double tolerance = kDefaultEquilibriumTolerance;
  std::optional<Shard> shard;
};

// The status column's word of an exit status: "ok", "input error", "refused", …
const char* statusWord(int exitStatus);

// scan.csv: point, the axis columns, status, final_energy_MeV_u, qmean_out, width,
// equilibrium_ug_cm2, dominant_charge, dominant_fraction, with a best charge
// best_thickness_ug_cm2 and best_fraction, empirical_qmean_lowest and empirical_qmean_highest
// (the empirical band), warnings (their headlines) and message; numbers with the shortest digits
// of the run's floats; one row per point of the plan, the results in the plan's point order.
std::string scanTable(const ScanPlan& plan, const std::vector<PointResult>& results);

// scan.json: version, case, axes, best_charge, equilibrium_tolerance_pp, points_total, the
// shard, and the points with their folders, answers, empirical charges, warnings and inputs.
Json scanJson(const ScanPlan& plan, const std::vector<PointResult>& results);

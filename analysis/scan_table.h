#pragma once
// The results of a scan for machines, its records in two files: scan.csv, one row per point (its
// axis values, how it ended, the answers of its summary), and scan.json, the same with each
// point's inputs and the scan's axes. `korvel scan` writes them point by point as the points
// finish, `korvel merge` reads them back and checks them, and the Python module's scan gives the
// same texts.
//
// scan.csv: one header line, then one row per point in point order.
// scan.json: one JSON document laid out one record per line, so that it can be written and read
//   as a stream: the first line holds the scan's description and opens the "points" array, each
//   following line one point (a comma after all but the last), the last line closes both.
#include <cstdint>
#include <optional>
#include <string>

#include <vector>

#include "analysis/case_run.h"
#include "analysis/summary.h"
#include "analysis/summary_json.h"
#include "case/case.h"
#include "case/problem.h"
#include "case/scan_axes.h"
#include "input/exit_status.h"

// One shard of a scan: the points numbered K, K + N, K + 2N, …
struct Shard {
  int32_t index = 1;
  int32_t count = 1;
};

// Everything of one scan that its table and JSON describe.
struct ScanPlan {
  std::string version = korvelVersion();  // of the korvel that ran the scan
  std::string casePath;
  std::string caseDigest;     // of the case file's bytes ("" without a case file)
  std::string optionsDigest;  // of the options that change the points' results
  std::vector<ScanAxis> axes;
  std::vector<ScanPoint> points;  // this shard's, for a scan held whole (the Python module's);
                                  // korvel scan makes its points one at a time
  size_t total = 0;               // points of the whole scan
  std::optional<int32_t> best;
  double tolerance = kDefaultEquilibriumTolerance;
  bool pointFolders = true;  // false for --points summary
  Shard shard;
};

// The points of the plan's shard, and the number of its i-th point (from 0).
size_t shardPointCount(const ScanPlan& plan);
int32_t shardPointNumber(const ScanPlan& plan, size_t i);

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

// The status column's word of an exit status: "ok", "input error", "refused", …
const char* statusWord(int exitStatus);

// Whether a word is one of the status column's.
bool isStatusWord(const std::string& word);

// The point's record in scan.json: number, folder (null without point folders), axis values,
// status, message (its bytes made valid UTF-8), the results, empirical charges and warnings when
// it completed, its inputs.
Json pointJson(const ScanPlan& plan, const ScanPoint& point, const PointResult& result);

// The header line of scan.csv (with its line end) and a point's row made from its record:
// point, the axis columns, status, final_energy_MeV_u, qmean_out, width, equilibrium_ug_cm2,
// dominant_charge, dominant_fraction, with a best charge best_thickness_ug_cm2 and
// best_fraction, empirical_qmean_lowest and empirical_qmean_highest (the empirical band),
// warnings (their headlines) and message; numbers with the shortest digits of the run's floats.
std::string tableHeader(const ScanPlan& plan);
std::string tableRow(const ScanPlan& plan, const Json& point);

// The first line of scan.json (with its line end) and the last line.
std::string jsonHead(const ScanPlan& plan);
inline constexpr const char* kJsonTail = "]}\n";

// A point's row of scan.csv and its line of scan.json (the line of the shard's last point
// without the comma), made from its record.
struct PointLines {
  std::string row, record;
};
PointLines pointLines(const ScanPlan& plan, const Json& point, bool last);

// The two files of a scan held whole, its points' results in the order of plan.points.
std::string scanTable(const ScanPlan& plan, const std::vector<PointResult>& results);
std::string scanJsonText(const ScanPlan& plan, const std::vector<PointResult>& results);

// The plan a scan.json's first line describes; the reason when it describes none.
Outcome<ScanPlan> planOfJsonHead(const std::string& line);

// The 64-bit FNV-1a digest of the bytes, as "fnv1a64:" and 16 hexadecimal digits: enough to tell
// shards of one case from shards of an edited one.
std::string digestOf(std::string_view bytes);

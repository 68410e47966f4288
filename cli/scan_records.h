#pragma once
// The records of a scan in its two files, shared by `korvel scan`, which writes them point by
// point as the points finish, and `korvel merge`, which reads them back and checks them.
//
// scan.csv: one header line, then one row per point in point order.
// scan.json: one JSON document laid out one record per line, so that it can be written and read
//   as a stream: the first line holds the scan's description and opens the "points" array, each
//   following line one point (a comma after all but the last), the last line closes both.
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/summary.h"
#include "analysis/summary_json.h"
#include "case/case.h"
#include "case/problem.h"
#include "cli/scan_axes.h"

// One shard of a scan: the points numbered K, K + N, K + 2N, …
struct Shard {
  int32_t index = 1;
  int32_t count = 1;
};

// Everything of one scan that its table and JSON describe.
struct ScanPlan {
  std::string version;  // of the korvel that ran the scan
  std::string casePath;
  std::string caseDigest;     // of the case file's bytes ("" without a case file)
  std::string optionsDigest;  // of the options that change the points' results
  std::vector<ScanAxis> axes;
  size_t total = 0;  // points of the whole scan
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
  int exitStatus = 0;
  std::string message;               // why it failed
  std::optional<CaseInputs> inputs;  // when the case resolved
  std::optional<RunSummary> summary;
};

// Whether a word is one of the status column's: "ok", "input error", "refused", …
bool isStatusWord(const std::string& word);

// The point's record in scan.json: number, folder (null without point folders), axis values,
// status, message (its bytes made valid UTF-8), the results when it completed, its inputs.
Json pointJson(const ScanPlan& plan, const ScanPoint& point, const PointResult& result);

// The header line of scan.csv (with its line end) and a point's row made from its record.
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

// The plan a scan.json's first line describes; the reason when it describes none.
Outcome<ScanPlan> planOfJsonHead(const std::string& line);

// The 64-bit FNV-1a digest of the bytes, as "fnv1a64:" and 16 hexadecimal digits: enough to tell
// shards of one case from shards of an edited one.
std::string digestOf(std::string_view bytes);

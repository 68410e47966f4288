#pragma once
// The scan's own folder: a lock that keeps a second scan (or merge) out while one writes there,
// the removal of what an earlier scan wrote there before a new one starts, and the scan's two
// tables written point by point.
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "case/problem.h"
#include "analysis/scan_table.h"

// The lock of a scan's folder while the scan (or a merge) writes there: the lock a run takes
// (takeFolderLock), so that a scan, a merge and a run into one folder exclude each other; removed
// when the lock is dropped.
class FolderLock {
 public:
  // The lock of the existing `folder` for `command` (its command line); a file problem when a
  // running process holds it or it cannot be made.
  static Outcome<std::unique_ptr<FolderLock>> take(const std::filesystem::path& folder, const std::string& command);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(std::filesystem::path file) : file_(std::move(file)) {}
  std::filesystem::path file_;
};

// The names of the scan's files in its folder: its two tables, their partial forms while the
// scan runs, and the pictures with their scripts.
inline constexpr const char* kScanTable = "scan.csv";
inline constexpr const char* kScanJson = "scan.json";
inline constexpr const char* kPartial = ".incomplete";  // as a run marks its unfinished files

// Removes what an earlier scan wrote into `folder`, found from its scan.json (or the scan.json.incomplete
// of a scan that did not finish): the run files in each of its point folders (the folder itself
// when nothing else is left in it), its tables and its pictures; nothing else. A file problem
// when a scan.json there was not written by a scan of korvel, or a file cannot be removed.
std::optional<Problem> removeEarlierScan(const std::filesystem::path& folder);

// The scan's two tables while it runs: scan.csv.incomplete and scan.json.incomplete, one line per point as
// it is added, renamed to scan.csv and scan.json when the last point is in. A scan that stops
// early leaves the .incomplete files, whole lines up to the last point added.
class ScanFiles {
 public:
  // Creates the two files in `folder` with their first lines.
  std::optional<Problem> open(const std::filesystem::path& folder, const ScanPlan& plan);
  // The point's row and record, in point order.
  std::optional<Problem> add(const PointLines& lines);
  // Closes the record and gives both files their names.
  std::optional<Problem> finish();

 private:
  std::filesystem::path partial(size_t file) const;
  std::optional<Problem> write(size_t file, const std::string& text);

  std::filesystem::path folder_;
  std::array<std::ofstream, 2> files_;  // scan.csv, scan.json
};

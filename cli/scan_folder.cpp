/*
 * Guards a scan's output folder, clears it for a new scan and writes the scan's tables into it.
 * The lock has to be taken before the clearing, and the clearing has to end before the tables are
 * opened, because both work on the same file names. Rows and records then go to files under
 * partial names, which get their final names only at the finish. Failures come back as problems
 * that name the path, so the caller can stop at the first one.
 */
#include "cli/scan_folder.h"

#include <fstream>
#include <string>

#include "cli/output_folder.h"
#include "cli/scan_plots.h"
#include "analysis/scan_table.h"

namespace {

// The position is the file number used throughout ScanFiles: 0 is the table, 1 the JSON.
constexpr const char* kScanFiles[2] = {kScanTable, kScanJson};

Problem fileProblem(const std::filesystem::path& path, const std::string& what) {
  return {ProblemKind::kFileProblem, path.string() + ": " + what};
}

// Removes the run files in a point folder of an earlier scan, as a run clears its folder, and the
// folder when that leaves it empty (a file the user put there keeps it).
std::optional<Problem> removePointFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // The link itself is examined, not its target, so a symbolic link in a point folder's place is
  // left alone, as is a folder that does not exist.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return std::nullopt;
  if (std::optional<Problem> problem = prepareOutputFolder(folder)) return problem;
  std::filesystem::remove(folder, error);  // fails, as it should, when something else is left
  return std::nullopt;
}

}  // namespace

Outcome<std::unique_ptr<FolderLock>> FolderLock::take(const std::filesystem::path& folder, const std::string& command) {
  if (std::optional<Problem> problem = takeFolderLock(folder, command)) return *problem;
  // The object exists only once the lock is held, so a refused take never deletes the holder's
  // lock file.
  return std::unique_ptr<FolderLock>(new FolderLock(folder / kLockFile));
}

FolderLock::~FolderLock() {
  // The error is dropped because a destructor must not throw.
  std::error_code error;
  std::filesystem::remove(file_, error);
}

std::optional<Problem> removeEarlierScan(const std::filesystem::path& folder) {
  for (const std::string& name : {std::string(kScanJson), std::string(kScanJson) + kPartial}) {
    std::ifstream file(folder / name, std::ios::binary);
    if (!file) continue;
    std::string head;
    std::getline(file, head);
    // The first line alone has to yield the plan, so a scan that stopped early can be cleared too.
    const Outcome<ScanPlan> earlier = planOfJsonHead(head);
    if (const Problem* problem = std::get_if<Problem>(&earlier)) {
      return fileProblem(folder / name, "not a scan of korvel (" + problem->message +
                                            "); a scan never removes what it did not write: choose another folder");
    }
    const ScanPlan& plan = std::get<ScanPlan>(earlier);
    // Point folders go before the tables: if one fails, the JSON that leads to them is still there
    // for the next attempt.
    for (size_t i = 0; plan.pointFolders && i < shardPointCount(plan); ++i) {
      const ScanPoint point = scanPoint(plan.axes, shardPointNumber(plan, i));
      if (std::optional<Problem> problem = removePointFolder(folder / pointFolderName(plan.axes, point))) {
        return problem;
      }
    }
  }
  std::vector<std::string> names;
  for (const char* table : {kScanTable, kScanJson}) {
    names.emplace_back(table);
    names.push_back(std::string(table) + kPartial);
  }
  for (const char* picture : kScanPictureNames) {
    for (const char* extension : {".gp", ".png", ".svg", ".pdf"}) names.push_back(std::string(picture) + extension);
  }
  for (const std::string& name : names) {
    std::error_code error;
    // Removing a name that does not exist is no error, so the list may name files the earlier scan
    // never made.
    std::filesystem::remove(folder / name, error);
    if (error) {
      return fileProblem(folder / name, "a file of an earlier scan cannot be removed (" + error.message() + ")");
    }
  }
  return std::nullopt;
}

std::optional<Problem> ScanFiles::open(const std::filesystem::path& folder, const ScanPlan& plan) {
  folder_ = folder;
  for (size_t file = 0; file < 2; ++file) {
    // A failed open is not tested here; it leaves the stream failed, and the first write reports
    // it.
    files_[file].open(partial(file), std::ios::binary | std::ios::trunc);
  }
  if (std::optional<Problem> problem = write(0, tableHeader(plan))) return problem;
  return write(1, jsonHead(plan));
}

std::optional<Problem> ScanFiles::add(const PointLines& lines) {
  if (std::optional<Problem> problem = write(0, lines.row)) return problem;
  return write(1, lines.record);
}

std::optional<Problem> ScanFiles::finish() {
  if (std::optional<Problem> problem = write(1, kJsonTail)) return problem;
  // The JSON is renamed last, so its final name appears only after the table has its own.
  for (size_t file = 0; file < 2; ++file) {
    files_[file].close();
    std::error_code error;
    std::filesystem::rename(partial(file), folder_ / kScanFiles[file], error);
    if (error) return fileProblem(partial(file), "cannot be renamed (" + error.message() + ")");
  }
  return std::nullopt;
}

std::filesystem::path ScanFiles::partial(size_t file) const {
  return folder_ / (std::string(kScanFiles[file]) + kPartial);
}

std::optional<Problem> ScanFiles::write(size_t file, const std::string& text) {
  // Flushing before the test brings a full disk to light at this point's write, not at a later
  // one.
  files_[file] << text << std::flush;
  if (!files_[file]) return fileProblem(partial(file), "cannot be written");
  return std::nullopt;
}

#include "cli/scan_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "cli/output_folder.h"
#include "cli/scan_plots.h"
#include "cli/scan_records.h"

namespace {

constexpr const char* kScanFiles[2] = {kScanTable, kScanJson};

Problem fileProblem(const std::filesystem::path& path, const std::string& what) {
  return {ProblemKind::kFileProblem, path.string() + ": " + what};
}

// Removes the run files in a point folder of an earlier scan, and the folder when that leaves it
// empty (a file the user put there keeps it).
std::optional<Problem> removePointFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return std::nullopt;
  for (const std::string& name : runOutputFiles()) {
    std::filesystem::remove(folder / name, error);
    if (error)
      return fileProblem(folder / name, "a file of an earlier scan cannot be removed (" + error.message() + ")");
  }
  std::filesystem::remove(folder, error);  // fails, as it should, when something else is left
  return std::nullopt;
}

// The owner line of a lock: "process PID on HOST".
std::string ownerLine(pid_t pid) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return "process " + std::to_string(pid) + " on " + host;
}

// Whether the lock's owner line names a process of this host that no longer runs: the lock of a
// scan that was stopped.
bool abandoned(const std::string& owner) {
  pid_t pid = 0;
  char host[256] = {};
  if (std::sscanf(owner.c_str(), "process %d on %255s", &pid, host) != 2 || pid <= 0) return false;
  return owner == ownerLine(pid) && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

Outcome<std::unique_ptr<FolderLock>> FolderLock::take(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kLockFile;
  int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0 && errno == EEXIST) {
    std::ifstream held(file);
    std::string owner;
    std::getline(held, owner);
    if (!abandoned(owner)) {
      return fileProblem(folder, "in use by korvel (" + (owner.empty() ? std::string("a process") : owner) + ", " +
                                     kLockFile + "); wait for it to end or choose another folder, and if no korvel " +
                                     "works there any more, remove " + file.string());
    }
    std::error_code error;
    std::filesystem::remove(file, error);
    descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  }
  if (descriptor < 0) return fileProblem(file, std::string("the lock cannot be made (") + std::strerror(errno) + ")");
  const std::string owner = ownerLine(::getpid()) + "\n";
  const bool written = ::write(descriptor, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
  ::close(descriptor);
  std::unique_ptr<FolderLock> lock(new FolderLock(file));
  if (!written) return fileProblem(file, "the lock cannot be written");
  return lock;
}

FolderLock::~FolderLock() {
  std::error_code error;
  std::filesystem::remove(file_, error);
}

std::optional<Problem> removeEarlierScan(const std::filesystem::path& folder) {
  for (const std::string& name : {std::string(kScanJson), std::string(kScanJson) + kPartial}) {
    std::ifstream file(folder / name, std::ios::binary);
    if (!file) continue;
    std::string head;
    std::getline(file, head);
    const Outcome<ScanPlan> earlier = planOfJsonHead(head);
    if (const Problem* problem = std::get_if<Problem>(&earlier)) {
      return fileProblem(folder / name, "not a scan of korvel (" + problem->message +
                                            "); a scan never removes what it did not write: choose another folder");
    }
    const ScanPlan& plan = std::get<ScanPlan>(earlier);
    for (size_t i = 0; plan.pointFolders && i < shardPointCount(plan); ++i) {
      const ScanPoint point = scanPoint(plan.axes, shardPointNumber(plan, i));
      if (std::optional<Problem> problem = removePointFolder(folder / pointFolderName(plan.axes, point)))
        return problem;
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
    std::filesystem::remove(folder / name, error);
    if (error)
      return fileProblem(folder / name, "a file of an earlier scan cannot be removed (" + error.message() + ")");
  }
  return std::nullopt;
}

std::optional<Problem> ScanFiles::open(const std::filesystem::path& folder, const ScanPlan& plan) {
  folder_ = folder;
  for (size_t file = 0; file < 2; ++file) {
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
  files_[file] << text << std::flush;
  if (!files_[file]) return fileProblem(partial(file), "cannot be written");
  return std::nullopt;
}

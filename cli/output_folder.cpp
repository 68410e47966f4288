#include "cli/output_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include "analysis/case_run.h"
#include "analysis/tables.h"
#include "cli/gnuplot_script.h"
#include "driver/result_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kDiagnosticsFile = "messerr.fil";

// A classic result file's name without the blanks that pad it to its header field.
std::string classicFileName(ResultFile file) {
  std::string name = resultFileName(file);
  // A name of blanks alone finds no position, and npos + 1 wraps to 0, which erases it whole.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

Problem fileProblem(const fs::path& path, const std::string& what, const std::error_code& error) {
  return {ProblemKind::kFileProblem, path.string() + ": " + what + " (" + error.message() + ")"};
}

// Names of korvel's own bookkeeping in a folder: the lock and the manifest (with the name it is
// written under before it replaces the old one).
bool isBookkeeping(const std::string& name) {
  return name == kLockFile || name == kManifestFile || name == incompleteName(kManifestFile);
}

// The folder a path names, absolute, its links and dots resolved, without a trailing separator.
fs::path resolvedFolder(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error).lexically_normal();
  if (!resolved.has_filename() && resolved != resolved.root_path()) resolved = resolved.parent_path();
  return resolved;
}

// The root or the home folder: a run never claims them, whatever --force says.
std::optional<Problem> forbiddenFolder(const fs::path& folder) {
  const fs::path resolved = resolvedFolder(folder);
  const char* home = std::getenv("HOME");
  const bool isHome = home != nullptr && *home != '\0' && resolved == resolvedFolder(home);
  if (resolved != resolved.root_path() && !isHome) return std::nullopt;
  return problemAt(ProblemKind::kFileProblem, folder.string(), isHome ? "the home folder" : "the root folder",
                   "an output folder of its own, such as korvel-out/NAME (-o)");
}

// The lock's text: the process id on the first line, the command on the second.
std::string lockText(const std::string& command) { return std::to_string(::getpid()) + "\n" + command + "\n"; }

// True when a process of this id runs (one of another user counts as running).
bool processRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::vector<std::string> readManifest(const fs::path& folder) {
  std::vector<std::string> names;
  std::ifstream file(folder / kManifestFile);
  for (std::string name; std::getline(file, name);) {
    // Only plain names of this folder: a manifest never sends a removal elsewhere.
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." && !isBookkeeping(name)) {
      names.push_back(name);
    }
  }
  return names;
}

std::optional<Problem> writeManifest(const fs::path& folder, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return writeTextFile(folder / kManifestFile, text);
}

// The files of the folder that neither korvel's bookkeeping nor the manifest accounts for.
std::vector<std::string> foreignFiles(const fs::path& folder, const std::vector<std::string>& manifest) {
  const std::set<std::string> known(manifest.begin(), manifest.end());
  std::vector<std::string> foreign;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!isBookkeeping(name) && known.count(name) == 0) foreign.push_back(name);
  }
  std::sort(foreign.begin(), foreign.end());
  return foreign;
}

Problem foreignProblem(const fs::path& folder, const std::vector<std::string>& foreign) {
  std::string listed;
  for (size_t i = 0; i < foreign.size() && i < 3; ++i) listed += (i == 0 ? "" : ", ") + foreign[i];
  if (foreign.size() > 3) listed += " and " + std::to_string(foreign.size() - 3) + " more";
  return problemAt(ProblemKind::kFileProblem, folder.string(), "files that korvel did not write (" + listed + ")",
                   "a new or empty folder, or one that holds only the files of earlier runs (listed in " +
                       std::string(kManifestFile) + "); --force writes beside the other files and touches none of them");
}

// Removes the files the manifest lists, summary.json first, so that no summary outlives the
// tables it describes.
std::optional<Problem> removeListed(const fs::path& folder, std::vector<std::string> names) {
  std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return name == kSummaryFile; });
  for (const std::string& name : names) {
    std::error_code error;
    fs::remove_all(folder / name, error);
    if (error) return fileProblem(folder / name, "a file of an earlier run cannot be removed", error);
  }
  return std::nullopt;
}

std::vector<std::string> joined(std::vector<std::string> names, const std::vector<std::string>& more) {
  for (const std::string& name : more) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// Files of the names a run writes that go before it starts, listed or not: a summary.json, which
// must not describe other tables, and whatever is not a folder under an incomplete name (a link
// there would have the run write through it).
std::vector<std::string> ownNames(const fs::path& folder, const std::vector<std::string>& files) {
  std::vector<std::string> names;
  for (const std::string& name : files) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder / name, error);
    const bool incomplete = name.ends_with(".incomplete") && !fs::is_directory(status);
    if (fs::exists(status) && (name == kSummaryFile || incomplete)) names.push_back(name);
  }
  return names;
}

}  // namespace

std::optional<Problem> takeFolderLock(const fs::path& folder, const std::string& command) {
  const fs::path lock = folder / kLockFile;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int descriptor = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      const std::string text = lockText(command);
      const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(descriptor);
      if (written) return std::nullopt;
      std::error_code ignored;
      fs::remove(lock, ignored);
      return Problem{ProblemKind::kFileProblem, lock.string() + ": the lock cannot be written"};
    }
    if (errno != EEXIST) return fileProblem(lock, "the lock cannot be made", std::error_code(errno, std::generic_category()));
    std::ifstream held(lock);
    std::string pidLine, holder;
    std::getline(held, pidLine);
    std::getline(held, holder);
    const pid_t pid = static_cast<pid_t>(std::atol(pidLine.c_str()));
    if (processRuns(pid)) {
      return Problem{ProblemKind::kFileProblem,
                     folder.string() + ": in use by another korvel (process " + pidLine + ": " + holder +
                         "); wait until it ends, or write to another folder with -o (a lock left behind by a "
                         "crash is " + lock.string() + ")"};
    }
    std::error_code ignored;
    fs::remove(lock, ignored);  // left by a process that has ended
  }
  return Problem{ProblemKind::kFileProblem, lock.string() + ": the lock cannot be taken"};
}

std::vector<std::string> pictureFiles(const std::vector<std::string>& formats) {
  std::vector<std::string> names;
  for (const char* picture : kPictureNames) {
    names.push_back(std::string(picture) + ".gp");
    for (const std::string& format : formats) names.push_back(std::string(picture) + "." + format);
  }
  // The names they are written under, which a killed drawing leaves.
  for (const char* picture : kPictureNames) {
    names.push_back(incompleteName(std::string(picture) + ".gp"));
    for (const std::string& format : formats) names.push_back(incompleteName(std::string(picture) + "." + format));
  }
  return names;
}

std::vector<std::string> runOutputFiles(const RunFileSet& set) {
  std::vector<std::string> names;
  for (int32_t table = 0; table < kRunTables; ++table) {
    names.emplace_back(runTableName(static_cast<RunTable>(table)));
  }
  names.emplace_back(kSummaryFile);
  for (int32_t table = 0; table < kRunTables; ++table) {
    names.push_back(incompleteName(runTableName(static_cast<RunTable>(table))));
  }
  names.push_back(incompleteName(kSummaryFile));
  if (set.classic) {
    for (int32_t file = 0; file < kResultFiles; ++file) {
      names.push_back(classicFileName(static_cast<ResultFile>(file)));
    }
    names.emplace_back(kDiagnosticsFile);
    names.emplace_back(kClassicStagingFolder);
  }
  if (!set.pictureFormats.empty()) names = joined(names, pictureFiles(set.pictureFormats));
  return names;
}

fs::path defaultOutputFolder(const std::string& casePath) {
  const fs::path base = "korvel-out";
  const fs::path stem = fs::path(casePath).stem();
  return stem.empty() ? base / "run" : base / stem;
}

std::optional<Problem> prepareOutputFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return fileProblem(folder, "the output folder cannot be made", error);
  }
  if (!fs::is_directory(folder)) {
    return Problem{ProblemKind::kFileProblem, folder.string() + ": the output folder is a file"};
  }
  for (const std::string& name : runOutputFiles()) {
    const fs::path path = folder / name;
    if (name != kClassicStagingFolder && fs::is_directory(fs::symlink_status(path))) {
      continue;
    }
    fs::remove_all(path, error);
    if (error) {
      return fileProblem(path, "a file of an earlier run cannot be removed", error);
    }
  }
  return std::nullopt;
}

FolderClaim::FolderClaim(fs::path folder, std::vector<std::string> manifest)
    : folder_(std::move(folder)), manifest_(std::move(manifest)) {}

FolderClaim::~FolderClaim() {
  std::error_code ignored;
  fs::remove(folder_ / kLockFile, ignored);
}

void FolderClaim::recordFiles() {
  std::vector<std::string> present;
  for (const std::string& name : manifest_) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder_ / name, error))) present.push_back(name);
  }
  writeManifest(folder_, present);
}

Outcome<std::unique_ptr<FolderClaim>> claimOutputFolder(const FolderRequest& request) {
  const fs::path& folder = request.folder;
  if (std::optional<Problem> problem = forbiddenFolder(folder)) return *problem;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fileProblem(folder, "the output folder cannot be made", error);
  if (!fs::is_directory(folder)) return Problem{ProblemKind::kFileProblem, folder.string() + ": the output folder is a file"};
  if (std::optional<Problem> problem = takeFolderLock(folder, request.command)) return *problem;
  const std::vector<std::string> previous = readManifest(folder);
  // From here on the claim owns the lock and removes it on every way out.
  auto claim = std::make_unique<FolderClaim>(folder, joined(previous, request.files));
  if (!request.force) {
    const std::vector<std::string> foreign = foreignFiles(folder, previous);
    if (!foreign.empty()) return foreignProblem(folder, foreign);
  }
  if (std::optional<Problem> problem = writeManifest(folder, joined(previous, request.files))) return *problem;
  if (request.removePrevious) {
    if (std::optional<Problem> problem = removeListed(folder, joined(previous, ownNames(folder, request.files)))) {
      return *problem;
    }
  }
  return claim;
}

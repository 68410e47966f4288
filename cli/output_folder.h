#pragma once
// The output folder of a run. A run takes the folder's lock (.korvel-lock, made with
// O_CREAT|O_EXCL and holding the process id and the command), so that a second run into the
// same folder stops at once; it writes only into a folder that holds nothing but korvel's own
// files, as the folder's manifest (.korvel-run, the names a run wrote there, one per line) lists
// them, unless forced; and it removes only files the manifest lists.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case/problem.h"

inline constexpr const char* kLockFile = ".korvel-lock";
inline constexpr const char* kManifestFile = ".korvel-run";

// The files a run writes: the tables and the summary under their own and their incomplete
// names, with `classic` the six classic result files, their quadrature diagnostics messerr.fil
// and the folder that holds them while the run goes on, and the gnuplot scripts and the
// pictures of the named formats ("png", "svg", "pdf").
struct RunFileSet {
  bool classic = true;
  std::vector<std::string> pictureFormats = {"png", "svg", "pdf"};
};
std::vector<std::string> runOutputFiles(const RunFileSet& set = {});

// The names of the pictures (with their scripts) of the formats named, and their incomplete names.
std::vector<std::string> pictureFiles(const std::vector<std::string>& formats);

// The folder of a run without -o: korvel-out/ and the case file's name without its extension
// ("cases/kr.toml" gives korvel-out/kr), or korvel-out/run for a case given only as options.
std::filesystem::path defaultOutputFolder(const std::string& casePath);

// Creates the folder (and its parents) if needed and removes the run output files in it. A
// folder that cannot be made, or a file that cannot be removed, is a file problem.
std::optional<Problem> prepareOutputFolder(const std::filesystem::path& folder);

// What a command asks of its output folder.
struct FolderRequest {
  std::filesystem::path folder;
  std::vector<std::string> files;  // the names the command may write there
  std::string command;             // the command line, for the lock and its message
  bool force = false;              // write beside files korvel did not write
  bool removePrevious = true;      // remove the files the manifest lists (a run); false: add to them (pictures)
};

// Takes the folder's lock for `command` (its process id and command line in the lock file), or
// tells who holds it. A lock whose process has ended is taken over.
std::optional<Problem> takeFolderLock(const std::filesystem::path& folder, const std::string& command);

// A command's hold on its output folder; the lock goes when the claim does.
class FolderClaim {
 public:
  FolderClaim(std::filesystem::path folder, std::vector<std::string> manifest);
  ~FolderClaim();
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  // Rewrites the manifest with the names of the files that are there now.
  void recordFiles();

 private:
  std::filesystem::path folder_;
  std::vector<std::string> manifest_;
};

// Claims the folder for a command, before the command writes anything: refuses the root and the
// home folder, makes the folder, takes its lock (one left by a process that has ended is taken
// over), refuses a folder with files the manifest does not list unless forced, writes the
// manifest with the command's files added and, for a run, removes the files the manifest listed
// before (summary.json first). A folder in use, or that cannot be made or prepared, is a file
// problem.
Outcome<std::unique_ptr<FolderClaim>> claimOutputFolder(const FolderRequest& request);

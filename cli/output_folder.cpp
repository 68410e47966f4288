#include "cli/output_folder.h"

#include <system_error>

#include "cli/gnuplot_script.h"
#include "analysis/tables.h"
#include "driver/result_files.h"

namespace {

constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kDiagnosticsFile = "messerr.fil";

// A classic result file's name without the blanks that pad it to its header field.
std::string classicFileName(ResultFile file) {
  std::string name = resultFileName(file);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

Problem fileProblem(const std::filesystem::path& path, const std::string& what, const std::error_code& error) {
  return {ProblemKind::kFileProblem, path.string() + ": " + what + " (" + error.message() + ")"};
}

}  // namespace

std::vector<std::string> runOutputFiles() {
  std::vector<std::string> names;
  for (int32_t table = 0; table < kRunTables; ++table) {
    names.emplace_back(runTableName(static_cast<RunTable>(table)));
  }
  names.emplace_back(kSummaryFile);
  for (int32_t file = 0; file < kResultFiles; ++file) {
    names.push_back(classicFileName(static_cast<ResultFile>(file)));
  }
  names.emplace_back(kDiagnosticsFile);
  for (const char* picture : kPictureNames) {
    for (const char* extension : {".gp", ".png", ".svg", ".pdf"}) names.push_back(std::string(picture) + extension);
  }
  return names;
}

std::filesystem::path defaultOutputFolder(const std::string& casePath) {
  const std::filesystem::path base = "korvel-out";
  const std::filesystem::path stem = std::filesystem::path(casePath).stem();
  return stem.empty() ? base / "run" : base / stem;
}

std::optional<Problem> prepareOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return fileProblem(folder, "the output folder cannot be made", error);
  }
  if (!std::filesystem::is_directory(folder)) {
    return Problem{ProblemKind::kFileProblem, folder.string() + ": the output folder is a file"};
  }
  for (const std::string& name : runOutputFiles()) {
    const std::filesystem::path path = folder / name;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
      continue;
    }
    std::filesystem::remove(path, error);
    if (error) {
      return fileProblem(path, "a file of an earlier run cannot be removed", error);
    }
  }
  return std::nullopt;
}

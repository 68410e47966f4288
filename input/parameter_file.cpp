#include "input/parameter_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "text/text_format.h"

namespace {

// The five data lines, each format's trailing '/' standing for the empty line after it.
constexpr const char* kLine1 = "(4(1X,F4.0),1X,F6.2/)";
constexpr const char* kLine3 = "(2(1X,F8.3),1X,F9.2/)";
constexpr const char* kLine5 = "(4(1X,F8.3),1X,I2/)";
constexpr const char* kLine7 = "(2(1X,G10.3),2(1X,G11.4)/)";
constexpr const char* kLine9 = "(2(1X,I2)/)";

// The file's lines without their line ends (a CR before the LF is dropped).
std::optional<std::vector<std::string>> fileLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (file.bad()) return std::nullopt;
  return lines;
}

// The ten lines of the record, as the five formats write them.
std::vector<std::string> recordLines(const RunParameters& p) {
  std::vector<std::string> lines;
  auto append = [&lines](const FormattedLines& formatted) {
    lines.insert(lines.end(), formatted.lines.begin(), formatted.lines.end());
  };
  append(formatLines(kLine1, {p.projectileCharge, p.projectileZ, p.projectileMass, p.targetZ,
                              p.targetMass}));
  append(formatLines(kLine3, {p.energy, p.targetDensity, p.maxThickness}));
  append(formatLines(kLine5, {p.E1, p.S1, p.E2, p.S2, p.stoppingCorrection}));
  append(formatLines(kLine7, {p.minStep, p.maxStep, p.erel, p.erabs}));
  append(formatLines(kLine9, {p.fullReport, p.linesPerPage}));
  return lines;
}

// Writes the lines with CR LF to a new file; false when the open, any write or the close
// fails, and then a file that was opened is removed again.
bool writeNewFile(const std::string& path, const std::vector<std::string>& lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool good = true;
  for (const std::string& line : lines) {
    const std::string bytes = line + "\r\n";
    good = good && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  // On the disk before the rename, so that an interrupted run cannot leave an empty file.
  good = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0 && good;
  good = std::fclose(file) == 0 && good;
  if (!good) std::remove(path.c_str());
  return good;
}

}  // namespace

std::optional<RunParameters> readParameterFile(const std::string& path) {
  const std::optional<std::vector<std::string>> lines = fileLines(path);
  if (!lines) return std::nullopt;
  RunParameters p;
  size_t next = 0;
  const bool read =
      readFields(kLine1, *lines, next,
                 {p.projectileCharge, p.projectileZ, p.projectileMass, p.targetZ, p.targetMass}) &&
      readFields(kLine3, *lines, next, {p.energy, p.targetDensity, p.maxThickness}) &&
      readFields(kLine5, *lines, next, {p.E1, p.S1, p.E2, p.S2, p.stoppingCorrection}) &&
      readFields(kLine7, *lines, next, {p.minStep, p.maxStep, p.erel, p.erabs}) &&
      readFields(kLine9, *lines, next, {p.fullReport, p.linesPerPage});
  if (!read) return std::nullopt;
  return p;
}

bool writeParameterFile(const RunParameters& params, const std::string& path) {
  // The file is only ever rewritten, never created.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  // The new text goes to a sibling file that replaces the original in one rename, so a
  // failure at any step leaves the old file whole.
  const std::string temporary = path + ".tmp";
  if (!writeNewFile(temporary, recordLines(params))) return false;
  // The rewritten file keeps the permissions of the old one.
  const std::filesystem::perms mode = std::filesystem::status(path, error).permissions();
  if (!error) std::filesystem::permissions(temporary, mode, error);
  if (error || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

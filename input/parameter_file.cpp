#include "input/parameter_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/text_format.h"

namespace {

// The five data lines, each format's trailing '/' standing for the empty line after it.
constexpr const char* kLine1 = "(4(1X,F4.0),1X,F6.2/)";
constexpr const char* kLine3 = "(2(1X,F8.3),1X,F9.2/)";
constexpr const char* kLine5 = "(4(1X,F8.3),1X,I2/)";
constexpr const char* kLine7 = "(2(1X,G10.3),2(1X,G11.4)/)";
constexpr const char* kLine9 = "(2(1X,I2)/)";

// The fields of each data line, as the reader's error detail names them.
constexpr std::array<const char*, 5> kLine1Fields = {"projectile charge", "projectile atomic number",
                                                     "projectile mass", "target atomic number", "target mass"};
constexpr std::array<const char*, 3> kLine3Fields = {"incident energy", "target density", "maximum thickness"};
constexpr std::array<const char*, 5> kLine5Fields = {"E1", "S1", "E2", "S2", "stopping correction"};
constexpr std::array<const char*, 4> kLine7Fields = {"minimum step", "maximum step", "erel", "erabs"};
constexpr std::array<const char*, 2> kLine9Fields = {"full report", "lines per page"};

// The text's lines without their line ends (a CR before the LF is dropped); a last line
// without a line end counts.
std::vector<std::string> textLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The whole file, or the reason it could not be had.
std::optional<std::string> fileBytes(const std::string& path, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::string(" the file cannot be opened (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 4096> buffer;
  size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) bytes.append(buffer.data(), count);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    problem = " the file cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// What a failed field read found, in the words of the reader's error detail.
std::string problemText(const FieldRead& read, std::span<const char* const> fields) {
  const std::string line = " line " + std::to_string(read.line + 1);
  if (read.problem == FieldProblem::MissingLine) return line + " is missing";
  const std::string where = line + ", field " + std::to_string(read.field + 1) + " (" + fields[read.field] +
                            "): \"" + read.found + "\" ";
  switch (read.problem) {
    case FieldProblem::NotAnInteger:
      return where + "is not an integer";
    case FieldProblem::OutOfRange:
      return where + "is out of range";
    default:
      return where + "is not a number";
  }
}

// Reads one data line and the line after it; on failure describes what was found.
bool readDataLine(const char* format, std::span<const char* const> fields, const std::vector<std::string>& lines,
                  size_t& next, std::initializer_list<FieldTarget> targets, std::string& problem) {
  const FieldRead read = readFields(format, lines, next, targets);
  if (!read) problem = problemText(read, fields);
  return static_cast<bool>(read);
}

// A file without any write permission bit is read-only, also for root (whom the access
// check lets write anything), as editors refuse to replace it; any other needs the
// caller's write permission.
bool mayReplace(const std::filesystem::path& file, const struct stat& status) {
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

// The new file is created by the caller and so would belong to the caller. It gets the old
// file's owner and group back; where the system refuses that (a caller other than root
// replacing someone else's file, or giving it a group he is not in), the file is not
// replaced at all: the rename would silently hand it to the caller, and rewriting it in
// place instead could leave it half written after a failure, while a refusal is reported
// and leaves the file as it was.
bool keepOwner(int file, const struct stat& old) {
  struct stat created {};
  if (::fstat(file, &created) != 0) return false;
  if (created.st_uid == old.st_uid && created.st_gid == old.st_gid) return true;
  return ::fchown(file, old.st_uid, old.st_gid) == 0;
}

bool writeAll(int file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(file, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

// Replaces `target` by a new file holding `bytes`, with the old file's owner, group and
// permission bits. The temporary name is made unique and the file created exclusively
// (mkostemp opens with O_CREAT | O_EXCL, which refuses any existing name, a planted link
// included), so a stale temporary of an interrupted run is never reused and no link is
// written through.
bool replaceFile(const std::filesystem::path& target, const struct stat& old, const std::string& bytes) {
  std::string temporary = target.string() + ".XXXXXX";
  const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return false;
  // Owner before mode: a change of owner may clear the set-user and set-group bits.
  bool good = writeAll(file, bytes) && keepOwner(file, old) && ::fchmod(file, old.st_mode & 07777) == 0;
  // On the disk before the rename, so that an interrupted run cannot leave an empty file.
  good = good && ::fsync(file) == 0;
  good = ::close(file) == 0 && good;
  if (good && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

// One field of the file: its name, its descriptor, what it holds, and where the record keeps it.
struct FieldLayout {
  const char* name;
  const char* format;  // the field's own descriptor, as a line format
  const char* range;
  float RunParameters::*real;
  int32_t RunParameters::*integer;
};

constexpr const char* kWholeNumbers = "-99 to 999";
constexpr const char* kEightColumns = "-999.999 to 9999.999";
constexpr const char* kGeneral = "up to 3.4E+38";
constexpr const char* kTwoDigits = "-9 to 99";

constexpr FieldLayout kFieldLayouts[] = {
    {"projectile charge", "(F4.0)", kWholeNumbers, &RunParameters::projectileCharge, nullptr},
    {"projectile atomic number", "(F4.0)", kWholeNumbers, &RunParameters::projectileZ, nullptr},
    {"projectile mass", "(F4.0)", kWholeNumbers, &RunParameters::projectileMass, nullptr},
    {"target atomic number", "(F4.0)", kWholeNumbers, &RunParameters::targetZ, nullptr},
    {"target mass", "(F6.2)", "-99.99 to 999.99", &RunParameters::targetMass, nullptr},
    {"incident energy", "(F8.3)", kEightColumns, &RunParameters::energy, nullptr},
    {"target density", "(F8.3)", kEightColumns, &RunParameters::targetDensity, nullptr},
    {"maximum thickness", "(F9.2)", "-9999.99 to 99999.99", &RunParameters::maxThickness, nullptr},
    {"E1", "(F8.3)", kEightColumns, &RunParameters::E1, nullptr},
    {"S1", "(F8.3)", kEightColumns, &RunParameters::S1, nullptr},
    {"E2", "(F8.3)", kEightColumns, &RunParameters::E2, nullptr},
    {"S2", "(F8.3)", kEightColumns, &RunParameters::S2, nullptr},
    {"stopping correction", "(I2)", kTwoDigits, nullptr, &RunParameters::stoppingCorrection},
    {"minimum step", "(G10.3)", kGeneral, &RunParameters::minStep, nullptr},
    {"maximum step", "(G10.3)", kGeneral, &RunParameters::maxStep, nullptr},
    {"erel", "(G11.4)", kGeneral, &RunParameters::erel, nullptr},
    {"erabs", "(G11.4)", kGeneral, &RunParameters::erabs, nullptr},
    {"full report", "(I2)", kTwoDigits, nullptr, &RunParameters::fullReport},
    {"lines per page", "(I2)", kTwoDigits, nullptr, &RunParameters::linesPerPage},
};

// Whether the value, written with the descriptor, reads back.
template <typename Value>
bool readsBack(const char* format, Value value) {
  const std::vector<std::string> lines = formatLines(format, {value}).lines;
  size_t next = 0;
  Value back{};
  return static_cast<bool>(readFields(format, lines, next, {back}));
}

}  // namespace

std::vector<UnholdableField> unholdableFields(const RunParameters& params) {
  std::vector<UnholdableField> fields;
  for (const FieldLayout& layout : kFieldLayouts) {
    const bool holds = layout.real != nullptr ? readsBack(layout.format, params.*layout.real)
                                              : readsBack(layout.format, params.*layout.integer);
    if (holds) continue;
    if (layout.real != nullptr) {
      fields.push_back({layout.name, params.*layout.real, layout.range});
    } else {
      fields.push_back({layout.name, params.*layout.integer, layout.range});
    }
  }
  // The result files print thicknesses in µg/cm² with F9.2.
  if (readsBack("(F9.2)", params.maxThickness) && !readsBack("(F9.2)", params.maxThickness * 1000.0f)) {
    fields.push_back({"maximum thickness", params.maxThickness, "below 1000 mg/cm2"});
  }
  return fields;
}

ParameterFileRead readParameterText(std::string_view text) {
  const std::vector<std::string> lines = textLines(text);
  ParameterFileRead result;
  RunParameters p;
  size_t next = 0;
  const bool read =
      readDataLine(kLine1, kLine1Fields, lines, next,
                   {p.projectileCharge, p.projectileZ, p.projectileMass, p.targetZ, p.targetMass}, result.problem) &&
      readDataLine(kLine3, kLine3Fields, lines, next, {p.energy, p.targetDensity, p.maxThickness}, result.problem) &&
      readDataLine(kLine5, kLine5Fields, lines, next, {p.E1, p.S1, p.E2, p.S2, p.stoppingCorrection},
                   result.problem) &&
      readDataLine(kLine7, kLine7Fields, lines, next, {p.minStep, p.maxStep, p.erel, p.erabs}, result.problem) &&
      readDataLine(kLine9, kLine9Fields, lines, next, {p.fullReport, p.linesPerPage}, result.problem);
  if (read) result.params = p;
  return result;
}

ParameterFileRead readParameterFile(const std::string& path) {
  ParameterFileRead result;
  const std::optional<std::string> bytes = fileBytes(path, result.problem);
  if (!bytes) return result;
  return readParameterText(*bytes);
}

std::string parameterText(const RunParameters& p) {
  std::string text;
  auto append = [&text](const FormattedLines& formatted) {
    for (const std::string& line : formatted.lines) text += line + "\r\n";
  };
  append(formatLines(kLine1, {p.projectileCharge, p.projectileZ, p.projectileMass, p.targetZ, p.targetMass}));
  append(formatLines(kLine3, {p.energy, p.targetDensity, p.maxThickness}));
  append(formatLines(kLine5, {p.E1, p.S1, p.E2, p.S2, p.stoppingCorrection}));
  append(formatLines(kLine7, {p.minStep, p.maxStep, p.erel, p.erabs}));
  append(formatLines(kLine9, {p.fullReport, p.linesPerPage}));
  return text;
}

bool writeParameterFile(const RunParameters& params, const std::string& path) {
  // The file a link names, in its own folder; a missing file (or a link to none) is never
  // created.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) return false;
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  if (!mayReplace(target, old)) return false;
  return replaceFile(target, old, parameterText(params));
}

// Whole runs compared byte for byte with blessed files: every result file, the rewritten
// parameter file and the console transcript. Date and clock are fixed by the test.
// Regenerate the blessed files with KORVEL_BLESS=1 and review their diff like code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "driver/classic_program.h"
#include "driver_test_support.h"
#include "tests/support/captured_console.h"

namespace {

namespace fs = std::filesystem;

struct GoldenRun {
  const char* name;
  RunParameters inputs;
  std::string typed;  // the lines typed during the review
};

RunParameters withSteps(RunParameters p, float erel, float erabs, int32_t fullReport, int32_t linesPerPage) {
  p.erel = erel;
  p.erabs = erabs;
  p.fullReport = fullReport;
  p.linesPerPage = linesPerPage;
  return p;
}

RunParameters withStopping(RunParameters p, float E1, float S1, float E2, float S2) {
  p.E1 = E1;
  p.S1 = S1;
  p.E2 = E2;
  p.S2 = S2;
  return p;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Empty when the files are identical, else the first line that differs, in both versions.
std::string firstDifference(const fs::path& written, const fs::path& blessed) {
  if (readBytes(written) == readBytes(blessed)) return "";
  const auto ours = readCrLfLines(written);
  const auto theirs = readCrLfLines(blessed);
  size_t line = 0;
  while (line < ours.size() && line < theirs.size() && ours[line] == theirs[line]) ++line;
  std::ostringstream report;
  report << "line " << line + 1 << ":\n written: " << (line < ours.size() ? ours[line] : "(end)")
         << "\n blessed: " << (line < theirs.size() ? theirs[line] : "(end)");
  return report.str();
}

// Runs the program as its entry does, with the console written to console.txt.
void runProgram(const std::string& typed) {
  CapturedConsole captured(typed);
  const FixedClock clock;
  runClassicProgram(captured.console(), clock);
  writeBytes("console.txt", captured.finished());
}

class Runs : public testing::TestWithParam<GoldenRun> {};

void PrintTo(const GoldenRun& run, std::ostream* os) { *os << run.name; }

}  // namespace

TEST_P(Runs, MatchBlessedFiles) {
  const GoldenRun& run = GetParam();
  const fs::path golden = fs::path(KORVEL_SOURCE_DIR) / "tests/driver/golden" / run.name;
  ScratchDirectory scratch;
  writeParameterLines(run.inputs);
  runProgram(run.typed);

  const char* bless = std::getenv("KORVEL_BLESS");
  if (bless != nullptr && std::string(bless) == "1") {
    fs::remove_all(golden);
    fs::create_directories(golden);
    for (const std::string& name : namesIn(scratch.path())) fs::copy_file(scratch.path() / name, golden / name);
    GTEST_SKIP() << "blessed " << golden;
  }
  ASSERT_EQ(namesIn(scratch.path()), namesIn(golden));
  for (const std::string& name : namesIn(golden)) {
    EXPECT_EQ(firstDifference(scratch.path() / name, golden / name), "") << name << " differs from " << golden / name;
  }
}

// Argon, full report with the stopping correction chosen in the review: a page break, the
// KOR1420.PRN file without charge labels, refreshes by charge and by thickness.
// Oxygen, short report: only four result files and a blank line for the KOR713.PRN labels.
// Oxygen asking for more accuracy than single precision reaches: refused in the review, no
// result file written, the parameter file left as it was.
INSTANTIATE_TEST_SUITE_P(
    Driver, Runs,
    testing::Values(
        GoldenRun{"full_report_argon",
                  withStopping(withSteps(runInputs(18.0f, 10.0f, 40.0f, 6.0f, 12.01f, 2.0f, 10.0f, 0.3f), 1.0e-4f,
                                         1.0e-7f, 1, 60),
                               5.0f, 14.0f, 15.0f, 7.5f),
                  "\ny\n\n\n\n"},
        GoldenRun{"short_report_oxygen",
                  withSteps(runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f), 1.0e-4f, 1.0e-7f, 0, 64),
                  ""},
        GoldenRun{"refused_tolerance",
                  withSteps(runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 1.0f), 6.0e-8f, 1.0e-3f, 1, 64),
                  ""}),
    [](const testing::TestParamInfo<GoldenRun>& info) { return std::string(info.param.name); });

// Runs of the built korvel with arguments: the tables and the summary of two cases compared with
// blessed files (KORVEL_BLESS=1 regenerates them), the same case through the classic program and
// through `korvel run`, and every class of failure with its message and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kRunFiles[] = {"fractions.csv", "configurations.csv", "populations.csv", "cross_sections.csv",
                                 "summary.json"};

struct GoldenCase {
  const char* name;
  const char* caseFile;  // the TOML text
  const char* options;
};

class GoldenTables : public CommandLine, public testing::WithParamInterface<GoldenCase> {};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

TEST_P(GoldenTables, MatchBlessedFiles) {
  const GoldenCase& c = GetParam();
  writeBytes(folder_ / "case.toml", c.caseFile);
  writeBytes(folder_ / "stopping.dat", "# MeV/u  MeV/(mg/cm2)\n10 27.0\n30 20.5\n60 15.2\n100 11.9\n");
  const Result run = korvel(std::string("run case.toml -q -o out-folder ") + c.options);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path golden = fs::path(KORVEL_SOURCE_DIR) / "tests/cli/golden" / c.name;
  const char* bless = std::getenv("KORVEL_BLESS");
  if (bless != nullptr && std::string(bless) == "1") {
    fs::create_directories(golden);
    for (const char* name : kRunFiles) fs::copy_file(folder_ / "out-folder" / name, golden / name, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "blessed " << golden;
  }
  for (const char* name : kRunFiles) {
    EXPECT_EQ(readBytes(folder_ / "out-folder" / name), readBytes(golden / name)) << name << " differs from " << golden;
  }
}

// Krypton on carbon as shipped, with the best thickness of 34+; xenon on carbon slowing down
// along a stopping table, with a doubled 2p capture.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, GoldenTables,
    testing::Values(GoldenCase{"krypton_on_carbon",
                               "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n"
                               "[target]\nelement = \"C\"\nthickness = 1\n",
                               "--best 34"},
                    GoldenCase{"xenon_slowing_down",
                               "[projectile]\nelement = \"Xe\"\ncharge = 40\nenergy = 50\n"
                               "[target]\nelement = \"C\"\nthickness = 2\n[stopping]\ntable = \"stopping.dat\"\n"
                               "[cross_sections]\n\"2p capture (MEC)\" = 2.0\n",
                               "--equilibrium-tolerance 2"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, TheClassicProgramAndTheCommandLineGiveTheSameFractions) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "data/ruziri.dat", folder_ / "ruziri.dat");
  ASSERT_EQ(korvel("").status, 0);
  // The shipped inputs as the parameter file holds them: whole masses of F4.0, AT to F6.2.
  const Result run = korvel(
      "run -q -o cli --projectile Kr --charge 26 --projectile-mass 84 --energy 20 --target C --target-mass 12.01 "
      "--density 2 --thickness 5 --min-step 1 --max-step 1000 --relative-tolerance 1e-4 --absolute-tolerance 1e-7");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto table = csvRows(folder_ / "cli/fractions.csv");
  // KOR06.PRN: thickness, then the percentages of 0 to 6 electrons, charges 36+ down to 30+.
  std::map<std::string, std::vector<std::string>> byThickness;
  for (size_t r = 1; r < table.size(); ++r) byThickness[table[r][0]] = table[r];
  std::istringstream classic(readBytes(folder_ / "KOR06.PRN"));
  int compared = 0;
  for (std::string line; std::getline(classic, line);) {
    std::istringstream fields(line);
    std::vector<double> values;
    for (double v; fields >> v;) values.push_back(v);
    if (values.size() != 8 || line.find('*') != std::string::npos) continue;
    const auto row = byThickness.find(std::to_string(static_cast<int>(values[0])));
    if (std::fabs(values[0] - std::round(values[0])) > 1e-9 || row == byThickness.end()) continue;
    for (int electrons = 0; electrons <= 6; ++electrons) {
      // Half a unit of the classic file's last decimal, the float between the two roundings.
      EXPECT_NEAR(std::stod(row->second[2 + electrons]), values[1 + electrons], 0.51e-5)
          << "thickness " << values[0] << " electrons " << electrons;
    }
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST_F(CommandLine, EachClassOfFailureHasItsMessageAndExitStatus) {
  writeBytes(folder_ / "typo.toml", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\nenergie = 3\n");
  writeBytes(folder_ / "electrons.toml", "[projectile]\nelement = \"U\"\ncharge = 20\nenergy = 20\n"
                                         "[target]\nelement = \"C\"\nthickness = 1\n");
  writeBytes(folder_ / "blocked", "a file where the output folder should be");
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"an unknown key", "run typo.toml", 2, "korvel run: typo.toml:5:1: projectile.energie"},
      {"an unknown option", "run --energi 20", 2, "--energi"},
      {"no subcommand", "--quiet", 2, ""},
      {"more than 28 electrons", "run electrons.toml", 3, "korvel run: electrons.toml"},
      {"a case file that cannot be read", "run missing.toml", 5, "missing.toml"},
      {"an output folder that cannot be made", "run electrons.toml --charge 80 -o blocked/run", 5, "blocked"},
  };
  for (const Case& c : cases) {
    const Result result = korvel(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.what;
  }
}

TEST_F(CommandLine, HelpAndVersionAnswerWithoutCalculating) {
  for (const char* arguments : {"--help", "run --help", "--version"}) {
    const Result result = korvel(arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    EXPECT_FALSE(result.out.empty()) << arguments;
    EXPECT_FALSE(fs::exists(folder_ / "korvel-out")) << arguments;
  }
  EXPECT_NE(korvel("run --help").out.find("--thickness"), std::string::npos);
}

TEST_F(CommandLine, InitWritesATemplateThatRunsAndNeverOverwrites) {
  ASSERT_EQ(korvel("init case.toml").status, 0);
  const std::string written = readBytes(folder_ / "case.toml");
  const Result again = korvel("init case.toml");
  EXPECT_EQ(again.status, 5);
  EXPECT_EQ(readBytes(folder_ / "case.toml"), written);
  const Result run = korvel("run case.toml --thickness 0.05 -q");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder_ / "korvel-out/case/summary.json"));
}

TEST_F(CommandLine, PicturesAreDrawnWithTheRunOrAgainFromTheFolder) {
  if (std::system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  const Result run = korvel("run -q -o kr --projectile Kr --charge 26 --energy 20 --target C --thickness 0.1 --plot svg");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"fractions.svg", "fractions.gp", "mean_charge.svg", "configurations.svg"}) {
    EXPECT_TRUE(fs::exists(folder_ / "kr" / name)) << name;
  }
  EXPECT_FALSE(fs::exists(folder_ / "kr/energy.gp")) << "no energy picture without the energy loss";
  const Result again = korvel("plot kr --format png");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::exists(folder_ / "kr/fractions.png"));
  // A folder without the tables of a run.
  fs::create_directory(folder_ / "empty");
  const Result empty = korvel("plot empty");
  EXPECT_EQ(empty.status, 5);
  EXPECT_NE(empty.err.find("korvel plot: "), std::string::npos);
}

namespace {

const char* const kScanCase =
    "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 10\n"
    "[target]\nelement = \"C\"\nthickness = 0.2\n"
    "[scan]\nenergy = [5, 10, 20]\ntarget = [\"C\", \"Al\"]\n";

}  // namespace

TEST_F(CommandLine, AScanGivesTheSameResultsWhateverTheThreadsAndAsEachPointRunAlone) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  const Result one = korvel("scan scan.toml --jobs 1 -q -o one --best 16");
  const Result three = korvel("scan scan.toml --jobs 3 -q -o three --best 16");
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  const auto files = folderFiles(folder_ / "one");
  EXPECT_EQ(files.size(), 2u + 6u * 5u);  // scan.csv, scan.json, five files of each of six points
  EXPECT_TRUE(files == folderFiles(folder_ / "three"));
  // A point of the scan is the run of its case.
  writeBytes(folder_ / "point.toml", "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 20\n"
                                     "[target]\nelement = \"Al\"\nthickness = 0.2\n");
  ASSERT_EQ(korvel("run point.toml -q -o alone --best 16").status, 0);
  for (const char* name : {"fractions.csv", "cross_sections.csv", "summary.json"}) {
    EXPECT_EQ(readBytes(folder_ / "alone" / name), readBytes(folder_ / "one/E20_Al" / name)) << name;
  }
  EXPECT_EQ(csvRows(folder_ / "one/scan.csv").size(), 7u);
}

TEST_F(CommandLine, APointTheModelRefusesIsReportedInItsRowAndTheScanGoesOn) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  // Argon 2+ would carry 16 electrons: accepted; the charge -20 is not a charge argon can have.
  const Result scan = korvel("scan scan.toml --charge=-20,2 --energy 10 --target C -q -o charges");
  EXPECT_EQ(scan.status, 3) << scan.err;
  const auto rows = csvRows(folder_ / "charges/scan.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][4], "refused");
  EXPECT_EQ(rows[2][4], "ok");
  EXPECT_TRUE(fs::exists(folder_ / "charges/E10_C_q2/summary.json"));
  EXPECT_NE(scan.err.find("1 of 2 points failed"), std::string::npos) << scan.err;
}

TEST_F(CommandLine, ShardsRunThroughGnuParallelMergeIntoTheWholeScan) {
  if (std::system("command -v parallel > /dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o whole").status, 0);
  const std::string command = "cd '" + folder_.string() + "' && parallel '" KORVEL_BINARY_DIR
                              "/korvel' scan scan.toml -q --jobs 1 --shard {}/3 -o shard{} ::: 1 2 3 2> parallel.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(folder_ / "parallel.err");
  const Result merged = korvel("merge shard1 shard2 shard3 -o merged");
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"scan.csv", "scan.json"}) {
    EXPECT_EQ(readBytes(folder_ / "merged" / name), readBytes(folder_ / "whole" / name)) << name;
  }
  EXPECT_EQ(korvel("merge shard1 shard3 -o partial").status, 5);  // a shard is missing
}

TEST_F(CommandLine, AxesThatCannotBeReadAreInvalidInput) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  for (const char* arguments : {"scan scan.toml --energy 10:5", "scan scan.toml --target C,Xx", "scan scan.toml --shard 4/3",
                                "scan scan.toml --charge 1.5"}) {
    const Result result = korvel(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.err.find("korvel scan: "), std::string::npos) << arguments << result.err;
  }
}

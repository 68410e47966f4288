/*
 * Checks how the folder for a run's results is named, made and cleared, and which file names count
 * as a run's own. prepareOutputFolder returns nothing on success and a problem with its kind
 * otherwise, so the tests compare it with nullopt or look into the problem. The clearing test
 * works on real files in the fixture's folder, while the default name and the list of outputs are
 * checked as plain values.
 */
#include "cli/output_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/program_folder.h"

namespace {

class OutputFolder : public ProgramFolder {
 protected:
  OutputFolder() : ProgramFolder("korvel-cli-output-") {}
};

// Every file an earlier run may have left goes; the user's own files and folders stay.
TEST_F(OutputFolder, RemovesTheFilesOfEarlierRunsAndNothingElse) {
  // Six names are outputs of a run; the last three are not. kor06.prn differs from the output
  // KOR06.PRN only in case and has to survive.
  for (const char* name : {"fractions.csv", "cross_sections.csv", "summary.json", "KOR2128.PRN", "POPMEAN.PRN",
                           "messerr.fil", "notes.txt", "kor06.prn", "ruziri.dat"}) {
    writeBytes(folder_ / name, "old\n");
  }
  // A folder that bears the name of an output table is not a file of a run and must stay.
  std::filesystem::create_directory(folder_ / "populations.csv");
  ASSERT_EQ(prepareOutputFolder(folder_), std::nullopt);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    left.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kor06.prn", "notes.txt", "populations.csv", "ruziri.dat"}));
}

TEST_F(OutputFolder, IsMadeWithItsParentsUnlessAFileStandsInTheWay) {
  EXPECT_EQ(prepareOutputFolder(folder_ / "a" / "b"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "a" / "b"));
  writeBytes(folder_ / "file", "");
  const auto problem = prepareOutputFolder(folder_ / "file");
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->kind, ProblemKind::kFileProblem);
}

TEST(OutputFolderName, IsNamedAfterTheCaseFile) {
  // The folder takes the file name without its directory and extension; with no case file the name
  // is "run".
  EXPECT_EQ(defaultOutputFolder("cases/kr-on-c.toml"), std::filesystem::path("korvel-out/kr-on-c"));
  EXPECT_EQ(defaultOutputFolder(""), std::filesystem::path("korvel-out/run"));
}

TEST(OutputFiles, AreTheTablesTheSummaryTheClassicFilesAndThePictures) {
  std::vector<std::string> expected = {
      "fractions.csv", "configurations.csv", "populations.csv", "cross_sections.csv", "summary.json",
      "fractions.csv.incomplete", "configurations.csv.incomplete", "populations.csv.incomplete",
      "cross_sections.csv.incomplete", "summary.json.incomplete", "KOR06.PRN", "KOR713.PRN", "KOR1420.PRN",
      "KOR2128.PRN", "KORPIED.PRN", "POPMEAN.PRN", "messerr.fil", "classic.incomplete"};
  // The comparison includes the order: 18 fixed names, then 32 for the pictures (2 suffixes, 4
  // pictures, 4 extensions) with the suffix changing slowest.
  for (const char* suffix : {"", ".incomplete"}) {
    for (const char* picture : {"fractions", "mean_charge", "energy", "configurations"}) {
      for (const char* extension : {".gp", ".png", ".svg", ".pdf"}) {
        expected.push_back(std::string(picture) + extension + suffix);
      }
    }
  }
  EXPECT_EQ(runOutputFiles(), expected);
}

}  // namespace

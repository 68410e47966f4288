#include "input/parameter_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test and process (other build folders may run the same tests at the
// same time), removed afterwards.
class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("korvel-parameter-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "ruziri.dat").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void put(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string bytes() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path folder_;
  std::string path_;
};

RunParameters argonOnCarbon() {
  RunParameters p;
  p.projectileCharge = 12.0f;
  p.projectileZ = 18.0f;
  p.projectileMass = 40.0f;
  p.targetZ = 6.0f;
  p.targetMass = 12.01f;
  p.energy = 10.0f;
  p.targetDensity = 2.25f;
  p.maxThickness = 0.1f;
  p.E1 = 12.5f;
  p.S1 = 1.25f;
  p.E2 = 5.0f;
  p.S2 = 2.5f;
  p.stoppingCorrection = 1;
  p.minStep = 0.25f;
  p.maxStep = 1000.0f;
  p.erel = 0.0001f;
  p.erabs = 0.000001f;
  p.fullReport = 1;
  p.linesPerPage = 64;
  return p;
}

// The file of argonOnCarbon(), column for column.
const std::string kArgonOnCarbonFile =
    "  12.  18.  40.   6.  12.01\r\n"
    "\r\n"
    "   10.000    2.250       .10\r\n"
    "\r\n"
    "   12.500    1.250    5.000    2.500  1\r\n"
    "\r\n"
    "   .250       .100E+04   .1000E-03   .1000E-05\r\n"
    "\r\n"
    "  1 64\r\n"
    "\r\n";

TEST_F(ParameterFileTest, WritesTheTenLinesInTheirColumnsWithCrLf) {
  put("old contents that are longer than the new ones will be, to see them go\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeParameterFile(argonOnCarbon(), path_));
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ParameterFileTest, ReadsBackEveryFieldThatWasWritten) {
  put(kArgonOnCarbonFile);
  const std::optional<RunParameters> read = readParameterFile(path_);
  ASSERT_TRUE(read);
  const RunParameters want = argonOnCarbon();
  EXPECT_EQ(read->projectileCharge, want.projectileCharge);
  EXPECT_EQ(read->projectileZ, want.projectileZ);
  EXPECT_EQ(read->projectileMass, want.projectileMass);
  EXPECT_EQ(read->targetZ, want.targetZ);
  EXPECT_EQ(read->targetMass, want.targetMass);
  EXPECT_EQ(read->energy, want.energy);
  EXPECT_EQ(read->targetDensity, want.targetDensity);
  EXPECT_EQ(read->maxThickness, want.maxThickness);
  EXPECT_EQ(read->E1, want.E1);
  EXPECT_EQ(read->S1, want.S1);
  EXPECT_EQ(read->E2, want.E2);
  EXPECT_EQ(read->S2, want.S2);
  EXPECT_EQ(read->stoppingCorrection, want.stoppingCorrection);
  EXPECT_EQ(read->minStep, want.minStep);
  EXPECT_EQ(read->maxStep, want.maxStep);
  EXPECT_EQ(read->erel, want.erel);
  EXPECT_EQ(read->erabs, want.erabs);
  EXPECT_EQ(read->fullReport, want.fullReport);
  EXPECT_EQ(read->linesPerPage, want.linesPerPage);
}

TEST_F(ParameterFileTest, ReadsHandEditedFieldsAndIgnoresTheLinesBetween) {
  // Blanks inside a field are ignored, the lines after the data lines may hold anything,
  // and a file with bare LF line ends reads the same.
  put("  12.  1 8 40.   6.  12.01\nnotes\n   10.000    2.250       .10\n*\n"
      "   12.500    1.250    5.000    2.500  1\n\n   .250       .100E+04   .1000E-03   .1000E-05\n\n"
      "  1 64\nlast\n");
  const std::optional<RunParameters> read = readParameterFile(path_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->projectileZ, 18.0f);
  EXPECT_EQ(read->projectileMass, 40.0f);
  EXPECT_EQ(read->linesPerPage, 64);
}

TEST_F(ParameterFileTest, AnyUnreadableFileGivesNoRecord) {
  struct Case {
    const char* what;
    std::string contents;
  };
  const std::string lines1to8 = kArgonOnCarbonFile.substr(0, kArgonOnCarbonFile.find("  1 64"));
  const Case cases[] = {
      {"empty file", ""},
      {"ends after the fourth data line", lines1to8},
      {"ends after the first data line", "  12.  18.  40.   6.  12.01\r\n\r\n"},
      {"line count written as asterisks", lines1to8 + "  1 **\r\n\r\n"},
      {"letters in the energy field", "  12.  18.  40.   6.  12.01\r\n\r\n   ten.00    2.250      .10\r\n"
                                      + kArgonOnCarbonFile.substr(kArgonOnCarbonFile.find("\r\n   12.500") + 2)},
  };
  for (const Case& c : cases) {
    put(c.contents);
    EXPECT_FALSE(readParameterFile(path_)) << c.what;
  }
  fs::remove(path_);
  EXPECT_FALSE(readParameterFile(path_)) << "missing file";
}

TEST_F(ParameterFileTest, ValuesTooWideForTheirFieldsWriteButDoNotReadBack) {
  put(kArgonOnCarbonFile);
  RunParameters p = argonOnCarbon();
  p.linesPerPage = 100;
  ASSERT_TRUE(writeParameterFile(p, path_));
  EXPECT_NE(bytes().find("\r\n  1 **\r\n"), std::string::npos);
  EXPECT_FALSE(readParameterFile(path_));

  p = argonOnCarbon();
  p.projectileMass = 1000.0f;
  ASSERT_TRUE(writeParameterFile(p, path_));
  EXPECT_EQ(bytes().substr(0, 27), "  12.  18. ****   6.  12.01");
  EXPECT_FALSE(readParameterFile(path_));
}

TEST_F(ParameterFileTest, NeverCreatesTheFile) {
  EXPECT_FALSE(writeParameterFile(argonOnCarbon(), path_));
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(ParameterFileTest, AFailedRewriteLeavesTheOldFileWhole) {
  // A folder where the temporary file must go makes the rewrite fail before the old file
  // is touched (permissions cannot do it: the tests may run as root).
  put(kArgonOnCarbonFile);
  fs::create_directory(path_ + ".tmp");
  RunParameters p = argonOnCarbon();
  p.energy = 25.0f;
  EXPECT_FALSE(writeParameterFile(p, path_));
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  EXPECT_TRUE(fs::is_directory(path_ + ".tmp"));
}

}  // namespace

// Runs of the built korvel program in a scratch folder with no console input (every question
// answered "no"), and physics checks on the tables it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kChargeFiles = {"KOR06.PRN", "KOR713.PRN", "KOR1420.PRN", "KOR2128.PRN"};

// The data lines of a result table: thickness and values, in file order.
std::vector<std::vector<float>> dataRows(const fs::path& file) {
  std::vector<std::vector<float>> rows;
  for (const std::string& line : readCrLfLines(file)) {
    if (line.find_first_not_of(" 0123456789.-+E") != std::string::npos || line.find('.') == std::string::npos) {
      continue;  // header, column block or trailer
    }
    std::istringstream fields(line);
    std::vector<float> row;
    for (float value; fields >> value;) row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

// korvel in a fresh folder with no answers at all: every question is answered "no".
class Program : public ProgramFolder {
 protected:
  Program() : ProgramFolder("korvel-drv-") {}
  std::string runKorvel() const { return runProgram("korvel", ""); }
};

}  // namespace

TEST_F(Program, ShippedDefaultRunWritesAllSixFilesWithTrailers) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "data/ruziri.dat", folder_ / "ruziri.dat");
  const std::string console = runKorvel();
  for (const char* name : {"KOR06.PRN", "KOR713.PRN", "KOR1420.PRN", "KOR2128.PRN", "KORPIED.PRN", "POPMEAN.PRN"}) {
    ASSERT_TRUE(fs::exists(folder_ / name)) << name;
    const auto lines = readCrLfLines(folder_ / name);
    ASSERT_GE(lines.size(), 70u) << name;
    EXPECT_EQ(lines.back().substr(0, 49), std::string(35, ' ') + "final energy :") << name;
  }
  EXPECT_NE(console.find("Think to save or rename these results ! "), std::string::npos);
  // The run fills every subshell: the mean 3d population is above zero somewhere.
  bool any3d = false;
  for (const auto& row : dataRows(folder_ / "POPMEAN.PRN")) any3d = any3d || row[6] > 0.0f;
  EXPECT_TRUE(any3d);
}

// Projectile–target pairs run to a thick target: at every thickness the charge-state
// distribution sums to 100 %, no value is negative, and the mean charge settles to a plateau.
TEST_F(Program, ChargeStatesSumToOneHundredAndTheMeanChargeReachesEquilibrium) {
  struct Pair {
    const char* what;
    RunParameters inputs;
  };
  const Pair pairs[] = {
      {"O5+ in carbon", runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.5f)},
      {"Ar10+ in aluminium", runInputs(18.0f, 10.0f, 40.0f, 13.0f, 26.98f, 2.7f, 10.0f, 2.0f)},
      {"Xe30+ in carbon", runInputs(54.0f, 30.0f, 131.0f, 6.0f, 12.01f, 2.0f, 30.0f, 20.0f)},
  };
  for (const Pair& pair : pairs) {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    RunParameters p = pair.inputs;
    p.fullReport = 0;
    writeParameterLines(p, folder_);
    runKorvel();

    std::map<float, float> sums;  // by thickness
    for (const std::string& name : kChargeFiles) {
      if (!fs::exists(folder_ / name)) continue;
      for (const auto& row : dataRows(folder_ / name)) {
        for (size_t j = 1; j < row.size(); ++j) {
          EXPECT_GE(row[j], 0.0f) << pair.what << " " << name << " at " << row[0];
          sums[row[0]] += row[j];
        }
      }
    }
    ASSERT_GT(sums.size(), 50u) << pair.what;
    for (const auto& [T, sum] : sums) EXPECT_NEAR(sum, 100.0f, 0.01f) << pair.what << " at " << T;

    const auto mean = dataRows(folder_ / "POPMEAN.PRN");
    ASSERT_EQ(mean.size(), sums.size()) << pair.what;
    // Over the second half of the target the mean charge moves by less than 2 % of its change
    // from the incident charge.
    const float QmOutLast = mean.back()[8];
    float QmOutAtHalf = 0.0f;
    for (const auto& row : mean) {
      if (row[0] <= 500.0f * p.maxThickness) QmOutAtHalf = row[8];
    }
    EXPECT_GT(QmOutLast, p.projectileCharge + 1.0f) << pair.what << ": the ions lose electrons";
    EXPECT_LT(std::fabs(QmOutLast - QmOutAtHalf), 0.02f * (QmOutLast - p.projectileCharge)) << pair.what;
    EXPECT_NEAR(mean.back()[7], QmOutLast, 0.01f) << pair.what << ": Qm in and Qm out agree at equilibrium";
  }
}

// Every way the classic program ends has its exit status; the console text is the program's.
TEST_F(Program, EachEndOfTheProgramHasItsExitStatus) {
  struct Case {
    const char* what;
    RunParameters inputs;
    const char* typed;
    const char* obstacle;  // a folder of this name in the way, or nothing
    int status;
    const char* message;
  };
  RunParameters noTarget = runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f);
  noTarget.targetZ = 0.0f;
  RunParameters tooAccurate = runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 1.0f);
  tooAccurate.erel = 6.0e-8f;
  tooAccurate.erabs = 1.0e-3f;
  const RunParameters oxygen = runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f);
  const Case cases[] = {
      {"completed", oxygen, "", nullptr, 0, "Think to save or rename these results ! "},
      {"a typed value that is not a number", oxygen, "y\n\n\n\ny\nfast\n", nullptr, 2, "Input error"},
      {"refused inputs and no more input", noTarget, "", nullptr, 3, "try again with corrected values"},
      {"a tolerance single precision cannot reach", tooAccurate, "", nullptr, 3, "relative uncertainty erel"},
      {"a result file that cannot be written", oxygen, "", "KOR713.PRN", 5, "cannot open result file KOR713.PRN"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    writeParameterLines(c.inputs, folder_);
    if (c.obstacle != nullptr) fs::create_directory(folder_ / c.obstacle);
    const std::string console = runProgram("korvel", c.typed, c.status);
    EXPECT_NE(console.find(c.message), std::string::npos) << c.what << "\n" << console;
  }
}

TEST_F(Program, AConsoleThatCannotBeWrittenIsAFileError) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "data/ruziri.dat", folder_ / "ruziri.dat");
  const std::string command = "cd '" + folder_.string() + "' && '" KORVEL_BINARY_DIR
                              "/korvel' < /dev/null > /dev/full 2> errors";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 5);
  EXPECT_EQ(readBytes(folder_ / "errors"), "korvel: the console (standard output) could not be written\n");
}

// Runs the built korvel in a fresh folder with the fixture ruziri.dat and scripted answers:
// the review's console text up to the end of the dialog is compared byte for byte, then what
// the calculation made of the reviewed inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/input/review_transcript.h"
#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

using namespace review_transcript;

// The ProgramFolder fixture for the whole program: run() types the answers into korvel and hands
// on the exit status a test expects, 0 unless it names another, and file() reads back what the run
// left in the folder.
class ReviewInProgram : public ProgramFolder {
 protected:
  ReviewInProgram() : ProgramFolder("korvel-review-e2e-") {}
  std::string run(const std::string& answers, int expectedStatus = 0) const {
    return runProgram("korvel", answers, expectedStatus);
  }
  std::string file(const char* name) const { return readBytes(folder_ / name); }
};

const char* const kResultFiles[] = {"KOR06.PRN", "KOR713.PRN", "KOR1420.PRN", "KORPIED.PRN", "POPMEAN.PRN"};
// Expected in each listed result file once the user has replaced a cross section, and in none of
// them when every value was kept.
const std::string kAdjustedLine = "\r\n                ** CROSS SECTIONS HAVE BEEN ADJUSTED BY USER **\r\n";

TEST_F(ReviewInProgram, EmptyAnswersRunTheStoredCalculation) {
  writeBytes(folder_ / "ruziri.dat", kFixture);
  const Computation at10 = compute(10.0f);
  // One Enter for each of the four questions: change the general data, correct for stopping power,
  // enter own cross sections, recheck.
  const std::string console = run("\n\n\n\n");
  const std::string dialog = kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                             table(at10.set) + kOwnValuesQuestion + kRecheckQuestion;
  EXPECT_EQ(console.substr(0, dialog.size()), dialog);
  // The no to the stopping-power question turns the closing 1 of the fixture's fifth line into 0;
  // every other byte must survive the rewrite.
  EXPECT_EQ(file("ruziri.dat"),
            fixtureWith("   10.000    2.250       .10", "   12.500    1.250    5.000    2.500  0"));
  for (const char* name : kResultFiles) {
    EXPECT_EQ(file(name).find(kAdjustedLine), std::string::npos) << name;
  }
  // The thickness came back from the review in µg/cm²: the last line is at 100.
  EXPECT_NE(file("KOR06.PRN").find("\r\n   100.00"), std::string::npos);
}

TEST_F(ReviewInProgram, AReplacedIonizationIsScaledInTheCalculation) {
  writeBytes(folder_ / "ruziri.dat", kFixture);
  const Computation at10 = compute(10.0f);
  // Index 12 is entry 13 of the dialog, the 1s ionization. A typed 0 gives the factor 0 / computed
  // = 0, so factor and reference are both 0, and the working values shown in the second table must
  // be rebuilt from them.
  CrossSectionSet adjusted = at10.set;
  adjusted.userFactor[12] = 0.0f;
  adjusted.reference[12] = 0.0f;
  rebuildWorkingValues(adjusted);
  const std::string console = run("\n\ny\n" + replacementAnswers({{13, "0"}}) + "\n\n");
  const std::string dialog = kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                             table(at10.set) + kOwnValuesQuestion + replacementPass(at10.set, {13}) +
                             table(adjusted) + kReplaceAgainQuestion + kRecheckQuestion;
  EXPECT_EQ(console.substr(0, dialog.size()), dialog);
  for (const char* name : kResultFiles) {
    const std::string text = file(name);
    EXPECT_NE(text.find(kAdjustedLine), std::string::npos) << name;
    // The factor 0 follows the entry into the calculation's own computation.
    EXPECT_NE(text.find("\r\n  IONIZATION OF:     1s = .000      2s ="), std::string::npos) << name;
  }
}

TEST_F(ReviewInProgram, TooManyElectronsGoBackToTheReview) {
  writeBytes(folder_ / "ruziri.dat", kFixture);
  // Tin 16+ carries 34 electrons: refused; the second review makes it tin 45+.
  const std::string unchanged(10, '\n');
  // First review: y, 50 as atomic number, ten fields kept, then four Enters for change again,
  // stopping power, own values and recheck. Second review, after the refusal: atomic number kept,
  // charge 45, nine fields kept, the same four Enters. That leaves 50 - 45 = 5 electrons, below
  // the limit of 29.
  const std::string console =
      run("y\ny\n50\n" + unchanged + "\n\n\n\n" + "y\n\ny\n45\n" + unchanged.substr(1) + "\n\n\n\n");
  const std::string refusal =
      "\r\n \r\n**************************************************"
      "\r\n too much electrons ..."
      "\r\n try again with ZP-Q < 29"
      "\r\n**************************************************"
      "\r\n "
      "\r\n      Data used in previous calculation :"
      "\r\n "
      "\r\n      General data :"
      "\r\n "
      "\r\n PROJECTILE: atomic number= 50.  incident charge= 16.  atomic mass= 40.";
  // The summary after the refusal shows 50 and 16: the second review starts from the refused
  // inputs, not from the fixture's 18.
  EXPECT_NE(console.find(refusal), std::string::npos) << console;
  EXPECT_NE(console.find("\r\n PROJECTILE: atomic number= 50.  incident charge= 45.  atomic mass= 40."),
            std::string::npos);
  // The file holds the charge before the atomic number, the reverse of the dialog.
  EXPECT_EQ(file("ruziri.dat").substr(0, 27), "  45.  50.  40.   6.  12.01");
  EXPECT_TRUE(fs::exists(folder_ / "KOR2128.PRN"));
}

TEST_F(ReviewInProgram, AnUnreadableParameterFileEndsTheRunWithTheFileErrorStatus) {
  writeBytes(folder_ / "ruziri.dat", kFixture.substr(0, 40));
  // The whole console is compared here, so no question may appear before the error and the typed y
  // goes unused.
  EXPECT_EQ(run("y\n", 5),
            "Problem in reading data... check ruziri.dat\r\n line 4 is missing\r\niflag=2 !! Input data file problem\r\n");
  EXPECT_EQ(file("ruziri.dat"), kFixture.substr(0, 40));
  EXPECT_FALSE(fs::exists(folder_ / "KOR06.PRN"));
}

}  // namespace

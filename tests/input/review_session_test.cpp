// Scripted console sessions of the input review, run in a temporary working folder. The
// console text is compared byte for byte; the cross-section computation's own lines and the
// numbers of the table come from a separate computation with the same inputs.
#include "input/review.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/classic_program.h"
#include "tests/input/review_transcript.h"
#include "tests/support/captured_console.h"
#include "text/console.h"

namespace fs = std::filesystem;

namespace {

using namespace review_transcript;

// ---- The session ------------------------------------------------------------------------

struct Session {
  std::string console;
  int32_t status = 0;
  RunParameters params;
  CrossSectionSet set;
  // Bytes of ruziri.dat read back after the review, whether it was rewritten or not.
  std::string file;
};

// Gives each test its own current folder, because the review finds ruziri.dat by its bare name.
// The folder is named after the test and the process id, so test processes running side by side do
// not share a file.
class ReviewSession : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              ("korvel-review-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same test name and process id may have left behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    // Leave the folder before deleting it: otherwise the process would stand in a folder that no
    // longer exists, and the next SetUp could not read its current path.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Runs the review on `fileBytes` with `answers` typed; the set starts from factors that the
  // review must reset. A read-only file cannot be rewritten.
  Session review(const std::string& answers, const std::string& fileBytes = kFixture, bool readOnly = false) {
    // Written afresh on each call, since a completed review rewrites the file and a test may run
    // several sessions in a row.
    writeBytes("ruziri.dat", fileBytes);
    if (readOnly) fs::permissions("ruziri.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CapturedConsole captured(answers);
    Session s;
    s.set.userFactor.fill(3.0f);
    // The computation and the review get the same captured console, so their lines land in one
    // text in the order they were printed.
    s.status = reviewInputs(s.params, s.set, bareProjectileComputation(captured.console(), {}), captured.console());
    s.console = captured.shown();
    s.file = readBytes("ruziri.dat");
    return s;
  }

  fs::path previous_;
  fs::path folder_;
};

TEST_F(ReviewSession, EmptyAnswersRunStraightThrough) {
  const Computation at10 = compute(10.0f);
  const std::string expected = kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                               table(at10.set) + kOwnValuesQuestion + kRecheckQuestion;
  // Four Enters and no input at all must give the same session: at these questions the end of the
  // input counts as an empty answer, which means no.
  for (const char* answers : {"\n\n\n\n", ""}) {
    const Session s = review(answers);
    EXPECT_EQ(s.console, expected) << "answers: \"" << answers << "\"";
    EXPECT_EQ(s.status, kInputsReady);
    // Only the stopping-power flag changes in the file; the thickness comes back in µg/cm².
    EXPECT_EQ(s.file, fixtureWith("   10.000    2.250       .10", "   12.500    1.250    5.000    2.500  0"));
    EXPECT_EQ(s.params.maxThickness, 0.1f);  // mg/cm², as in the file
    // The fixture has the correction on; the empty answer to the stopping-power question switches
    // it off.
    EXPECT_EQ(s.params.stoppingCorrection, 0);
    EXPECT_EQ(s.params.energy, 10.0f);
    // A bare projectile's cross sections, every factor reset.
    EXPECT_EQ(s.set.reference, at10.set.reference);
    EXPECT_EQ(s.set.ionization, at10.set.ionization);
    for (float factor : s.set.userFactor) EXPECT_EQ(factor, 1.0f);
  }
}

TEST_F(ReviewSession, OnlyYOrCapitalYFollowedByNothingOrABlankMeanYes) {
  const Computation at10 = compute(10.0f);
  const std::string expected = kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                               table(at10.set) + kOwnValuesQuestion + kRecheckQuestion;
  // None of these is a yes: "yes" and "ye" have a letter after the y, " y" starts with a blank,
  // and "n" has no y.
  for (const char* no : {"yes", " y", "n", "ye"}) {
    const std::string line = std::string(no) + "\n";
    // The same line answers all four questions. Had one been taken as yes, a further dialog would
    // appear and the console would differ.
    const Session s = review(line + line + line + line);
    EXPECT_EQ(s.console, expected) << no;
    EXPECT_EQ(s.params.stoppingCorrection, 0) << no;
  }
  // "Y " is yes: the stopping-power question switches the correction on.
  const Session s = review("\nY \n\n\n\n");
  // The fixture's flag is already 1, but a no sets it to 0, as the loop above shows, so 1 here can
  // only come from the yes. The three Enters after it keep the stopping-power points, decline own
  // values and decline the recheck.
  EXPECT_EQ(s.params.stoppingCorrection, 1);
}

TEST_F(ReviewSession, AnUnreadableFileEndsTheReviewBeforeAnyQuestion) {
  // Cuts the file just before its ninth line, the one the error message names.
  const std::string shortFile = kFixture.substr(0, kFixture.find("  1 64"));
  const Session s = review("y\n", shortFile);
  EXPECT_EQ(s.status, kInputFileProblem);
  EXPECT_EQ(s.console, "Problem in reading data... check ruziri.dat\r\n line 9 is missing");
  EXPECT_EQ(s.file, shortFile);

  // The second case has no file at all, so it calls reviewInputs directly: review() would write
  // one first.
  fs::remove("ruziri.dat");
  CapturedConsole captured("y\n");
  RunParameters params;
  CrossSectionSet set;
  EXPECT_EQ(reviewInputs(params, set, bareProjectileComputation(captured.console(), {}), captured.console()),
            kInputFileProblem);
  EXPECT_EQ(captured.shown(),
            "Problem in reading data... check ruziri.dat\r\n the file cannot be opened (No such file or directory)");
  // A review that could not read the file must not leave a new one behind.
  EXPECT_FALSE(fs::exists("ruziri.dat"));
}

TEST_F(ReviewSession, AFailedWriteReportsTheProblemAndKeepsTheThicknessInMilligrams) {
  const Session s = review("", kFixture, true);
  EXPECT_EQ(s.status, kInputFileProblem);
  // The write comes after the recheck question is declined, so the whole dialog is shown before
  // the problem is reported.
  EXPECT_TRUE(s.console.ends_with(kRecheckQuestion + "\r\nProblem in writing data... check ruziri.dat"));
  EXPECT_EQ(s.params.maxThickness, 0.1f);
  // A successful write would have changed the stopping-power flag from 1 to 0, so equal bytes show
  // that nothing was written.
  EXPECT_EQ(s.file, kFixture);
}


// What a replacement of entry `entry` (1-based) by `value` makes of the computed set.
void replace(CrossSectionSet& set, const CrossSectionSet& computed, int entry, float value) {
  // The factor is always taken against the computed set, never against values already adjusted, so
  // several replacements do not build on each other. With a computed 3, a typed 6 gives the factor
  // 2.
  set.userFactor[entry - 1] = value / computed.reference[entry - 1];
  // Multiplied back instead of storing the typed value: the division and multiplication may round,
  // and the tests compare the reference values for exact equality.
  set.reference[entry - 1] = set.userFactor[entry - 1] * computed.reference[entry - 1];
  rebuildWorkingValues(set);
}

TEST_F(ReviewSession, ReplacedValuesBecomeFactorsOnTheComputedOnes) {
  const Computation at10 = compute(10.0f);
  CrossSectionSet adjusted = at10.set;
  replace(adjusted, at10.set, 13, 123.5f);
  // 3p -> 3d is not in the table, but its factor is kept for the calculation.
  replace(adjusted, at10.set, 38, 7.0f);

  // Two Enters reach the own-values question, y starts the pass over the 38 entries, and the last
  // two Enters decline a second pass and the recheck.
  const Session s = review("\n\ny\n" + replacementAnswers({{13, "123.5"}, {38, "7"}}) + "\n\n");
  // The pass shows each entry as computed, before its replacement; only the table printed after
  // the pass carries the adjusted values.
  EXPECT_EQ(s.console, kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                           table(at10.set) + kOwnValuesQuestion + replacementPass(at10.set, {13, 38}) +
                           table(adjusted) + kReplaceAgainQuestion + kRecheckQuestion);
  EXPECT_EQ(s.set.userFactor, adjusted.userFactor);
  EXPECT_EQ(s.set.reference, adjusted.reference);
  // The factor times the computed value gives the typed value back, to its rounding.
  EXPECT_FLOAT_EQ(s.set.reference[12], 123.5f);
  // The working 1s ionization is the sum of entry 13, the ionization itself, and entry 19, the
  // excitation to n > 3. Only entry 13 was replaced, so the second part is still the computed one.
  EXPECT_EQ(s.set.ionization[0], s.set.reference[12] + at10.set.reference[18]);
  EXPECT_EQ(s.set.excitation, adjusted.excitation);
  EXPECT_TRUE(adjustedByUser(s.set));
}

TEST_F(ReviewSession, ARecheckRecomputesOnlyWhenAModelInputChanged) {
  const Computation at10 = compute(10.0f);
  const Computation at20 = compute(20.0f);
  CrossSectionSet adjusted = at10.set;
  replace(adjusted, at10.set, 13, 123.5f);
  // Both sessions below share this opening: a first pass that replaces entry 13, up to the recheck
  // question.
  const std::string firstPass = kHeading + generalData() + kStoppingQuestion + kPleaseWait + at10.console +
                                table(at10.set) + kOwnValuesQuestion + replacementPass(at10.set, {13}) +
                                table(adjusted) + kReplaceAgainQuestion + kRecheckQuestion;
  // The last two answers are Enter, to decline another replacement pass, and y, to ask for the
  // recheck.
  const std::string firstAnswers = "\n\ny\n" + replacementAnswers({{13, "123.5"}}) + "\ny\n";
  // One Enter for each of the eleven field questions. A session that changes row 4 types three
  // Enters itself and takes substr(4) for the seven rows after it.
  const std::string unchangedRows(11, '\n');

  // A new energy: computed again, every factor back to 1.
  Session s = review(firstAnswers + "y\n\n\n\ny\n20\n" + unchangedRows.substr(4) + "\n\n\n\n");
  // On a recheck the general data return without the opening heading. The lines of the computation
  // at 20 MeV/u must appear again, and the table shows its plain results, without the 123.5
  // entered before.
  EXPECT_EQ(s.console, firstPass + generalData() + fieldReview(4) + summary("  20.000") + kChangeAgainQuestion +
                           kStoppingQuestion + kPleaseWait + at20.console + table(at20.set) +
                           kOwnValuesQuestion + kRecheckQuestion);
  EXPECT_EQ(s.set.reference, at20.set.reference);
  EXPECT_FALSE(adjustedByUser(s.set));
  EXPECT_EQ(s.file, fixtureWith("   20.000    2.250       .10", "   12.500    1.250    5.000    2.500  0"));

  // A new density: nothing computed, the replaced value stays.
  s = review(firstAnswers + "y\n\n\n\n\n\n\ny\n2.5\n" + unchangedRows.substr(7) + "\n\n\n\n");
  // The please-wait lines are printed even though nothing is computed: the adjusted table follows
  // them directly, with no computation lines between.
  EXPECT_EQ(s.console, firstPass + generalData() + fieldReview(7) + summary("  10.000", " 2.500") +
                           kChangeAgainQuestion + kStoppingQuestion + kPleaseWait + table(adjusted) +
                           kOwnValuesQuestion + kRecheckQuestion);
  EXPECT_EQ(s.set.userFactor, adjusted.userFactor);
  EXPECT_EQ(s.set.reference, adjusted.reference);
  EXPECT_EQ(s.file, fixtureWith("   10.000    2.500       .10", "   12.500    1.250    5.000    2.500  0"));
}

// The part both stopping-power sessions have in common, up to the prompt for E1. The points shown
// come from the fixture's fifth line; what follows depends on the E1 typed.
const std::string kStoppingDialog =
    "\r\n This program needs two stopping power values in order to perform this task"
    "\r\n (The best is to choose one value above the initial energy and one under"
    "\r\n the final)"
    "\r\n Previous values :"
    "\r\n E1 (MeV/u) =  12.500  S1 (MeV/mg/cm\xFD) =   1.250"
    "\r\n E2 (MeV/u) =   5.000  S2 (MeV/mg/cm\xFD) =   2.500"
    "\r\nChange these values ? (No/y) "
    "\r\n E1 (MeV/u) =  12.500  S1 (MeV/mg/cm\xFD) =   1.250 Change? (No/y) "
    "\r\n New value for E1 (MeV/u)? "
    "\r\n (If your input for E1 is 0 there will be NO stopping correction)";

TEST_F(ReviewSession, StoppingPowerPointsAndTheE1OfZeroThatSwitchesTheCorrectionOff) {
  const Computation at10 = compute(10.0f);
  const std::string after = kPleaseWait + at10.console + table(at10.set) + kOwnValuesQuestion + kRecheckQuestion;

  // Enter keeps the general data, three times y leads to the E1 prompt, and 0 is typed there. The
  // dialog then skips S1 and the second point, and the last three Enters decline a further change,
  // own values and the recheck.
  Session s = review("\ny\ny\ny\n0\n\n\n\n");
  EXPECT_EQ(s.console, kHeading + generalData() + kStoppingQuestion + kStoppingDialog +
                           "\r\n new values for stopping power correction:"
                           "\r\n no stopping power correction ..."
                           "\r\nChange these values ? (No/y) " +
                           after);
  EXPECT_EQ(s.params.stoppingCorrection, 0);
  // The typed 0 is not stored as E1: the file keeps the old points and only its flag becomes 0.
  EXPECT_EQ(s.file, fixtureWith("   10.000    2.250       .10", "   12.500    1.250    5.000    2.500  0"));

  // A yes for a point asks for its energy and its stopping power in turn: 15 and 1 for the first,
  // 4 and 3 for the second. The three Enters then accept them and decline own values and the
  // recheck.
  s = review("\ny\ny\ny\n15\n1\ny\n4\n3\n\n\n\n");
  EXPECT_EQ(s.console, kHeading + generalData() + kStoppingQuestion + kStoppingDialog +
                           "\r\nNew value for S1 (MeV/mg/cm\xFD)? "
                           "\r\n E2 (MeV/u) =   5.000  S2 (MeV/mg/cm\xFD) =   2.500 Change? (No/y) "
                           "\r\nNew value for E2 (MeV/u)? "
                           "\r\nNew value for S2 (MeV/mg/cm\xFD)? "
                           "\r\n new values for stopping power correction:"
                           "\r\n E1 (MeV/u) =  15.000  S1 (MeV/mg/cm\xFD) =   1.000"
                           "\r\n E2 (MeV/u) =   4.000  S2 (MeV/mg/cm\xFD) =   3.000"
                           "\r\nChange these values ? (No/y) " +
                           after);
  EXPECT_EQ(s.params.stoppingCorrection, 1);
  EXPECT_EQ(s.file, fixtureWith("   10.000    2.250       .10", "   15.000    1.000    4.000    3.000  1"));
}

TEST_F(ReviewSession, InputsTheModelsCannotTakeGoBackToTheFieldReview) {
  std::string noTarget = kFixture;
  // Columns 16 to 19 of the first line hold the target's atomic number, so 6 becomes 0 and the
  // line keeps its length.
  noTarget.replace(16, 4, "  0.");
  const Computation at10 = compute(10.0f);
  const std::string refusal =
      "\r\n \r\n**************************************************"
      "\r\n target atomic number ZT =   0.000000E+00 : it must be above 0 and at most 92"
      "\r\n try again with corrected values"
      "\r\n**************************************************"
      "\r\n \r\n Projectile atomic number = 18. Change? (No/y) ";
  // Two Enters lead to the refusal, four pass rows 1 to 4, and row 5 gets the new atomic number 6.
  // Six more finish the rows, and the last four decline change again, stopping power, own values
  // and recheck.
  const Session s = review("\n\n\n\n\n\ny\n6\n" + std::string(6, '\n') + "\n\n\n\n", noTarget);
  // The refusal follows the stopping-power question at once, before any please-wait line, so the
  // inputs are checked ahead of the computation. The field review then opens without asking
  // whether to change anything.
  EXPECT_NE(s.console.find(kStoppingQuestion + refusal), std::string::npos) << s.console;
  EXPECT_TRUE(s.console.ends_with(kStoppingQuestion + kPleaseWait + at10.console + table(at10.set) +
                                  kOwnValuesQuestion + kRecheckQuestion));
  EXPECT_EQ(s.status, kInputsReady);
  EXPECT_EQ(s.params.targetZ, 6.0f);
}

// Over the accepted inputs no computed entry is 0, so the kept-zero case is reached only through
// the factor rule itself.
TEST(ReplacementFactor, IsTheRatioOnlyWhereOneCanBeFormed) {
  EXPECT_EQ(replacementFactor(6.0f, 3.0f), 2.0f);
  // A typed 0 is a valid replacement: the factor 0 switches the process off.
  EXPECT_EQ(replacementFactor(0.0f, 3.0f), 0.0f);
  // With a computed 0 no factor can reach the typed value, so there is none, not even for a typed
  // 0.
  EXPECT_EQ(replacementFactor(5.0f, 0.0f), std::nullopt);
  EXPECT_EQ(replacementFactor(0.0f, 0.0f), std::nullopt);
  // The ratio would be 1e60, beyond the float range of about 3.4e38, so an overflow gives no
  // factor instead of an infinite one.
  EXPECT_EQ(replacementFactor(1.0e30f, 1.0e-30f), std::nullopt);
}

TEST_F(ReviewSession, ANewValueThatIsNotANumberEndsTheReviewWithItsStatus) {
  // y opens the field review, three Enters pass rows 1 to 3, and the energy in row 4 is answered
  // with a word.
  const Session s = review("y\n\n\n\ny\nfast\n");
  EXPECT_EQ(s.status, kInputError);
  EXPECT_TRUE(s.console.ends_with(
      " Incident energy (MeV/u) =  10.000 Change? (No/y) "
      "\r\nNew value? \r\n Input error: a number was expected, but \"fast\" was typed."))
      << s.console;
  // The review ends before its write, so the file keeps its old bytes.
  EXPECT_EQ(s.file, kFixture);
}

TEST_F(ReviewSession, RefusedInputsWithNoMoreAnswersEndTheReviewWithItsStatus) {
  std::string noTarget = kFixture;
  noTarget.replace(16, 4, "  0.");
  // The two answers are used up when the refusal appears. Here the end of the input does not count
  // as Enter: empty answers would keep the target at 0 and bring the same refusal again without
  // end.
  const Session s = review("\n\n", noTarget);
  EXPECT_EQ(s.status, kInputsRefused);
  // The text stops before the first field question, unlike the refusal in a session that still has
  // answers.
  EXPECT_TRUE(s.console.ends_with(" target atomic number ZT =   0.000000E+00 : it must be above 0 and at most 92"
                                  "\r\n try again with corrected values"
                                  "\r\n**************************************************"
                                  "\r\n "))
      << s.console;
  EXPECT_EQ(s.file, noTarget);
}

}  // namespace

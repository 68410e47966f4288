/*
 * Checks which inputs are refused, at which stage and with what text. Two gates are compared: the
 * review, which judges a parameter-file record, and the run, which judges the same record
 * converted by calculationInputs. Tests change one value of an accepted record, pass it to one or
 * both gates and search the console text for the refusal. Some values are refused at both gates,
 * others at just one, and the tables state which. The later tests cover step sizes that cannot
 * reach the maximum thickness and values that the parameter file has no room for.
 */
#include "input/input_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "input/thickness_ladder.h"
#include "text/console.h"

namespace {

// Iron on carbon with the stopping-power correction on: accepted by both checks.
RunParameters ironOnCarbon() {
  // The stopping points give 4 − 0.1·(E − 10), which is 3 at the 20 MeV/u used here and zero at
  // 50; the table below uses that zero.
  RunParameters p;
  p.projectileCharge = 20.0f;
  p.projectileZ = 26.0f;
  p.projectileMass = 56.0f;
  p.targetZ = 6.0f;
  p.targetMass = 12.01f;
  p.energy = 20.0f;
  p.targetDensity = 2.25f;
  p.maxThickness = 100.0f;
  p.E1 = 10.0f;
  p.S1 = 4.0f;
  p.E2 = 30.0f;
  p.S2 = 2.0f;
  p.stoppingCorrection = 1;
  p.minStep = 0.25f;
  p.maxStep = 1000.0f;
  p.erel = 0.0001f;
  p.erabs = 0.000001f;
  return p;
}

// The checks of the inputs of a parameter-file record, on a console the test reads.
class InputChecks : public ::testing::Test {
 protected:
  bool reviewAccepts(const RunParameters& p) { return reviewedInputsAcceptable(p, console_); }
  // Converts first, as the run gate takes CalculationInputs and not the record itself. The empty
  // second argument leaves the rest of the conversion at its defaults.
  bool runAccepts(const RunParameters& p) { return runInputsAcceptable(calculationInputs(p, {}), console_); }
  std::string consoleText() const { return out_.str(); }

  // Declared before console_, which is built from both streams; members are constructed in
  // declaration order.
  std::istringstream in_;
  std::ostringstream out_;
  Console console_{in_, out_};
};

const std::string kStars = "**************************************************";

TEST_F(InputChecks, AcceptableInputsPassSilently) {
  EXPECT_TRUE(reviewAccepts(ironOnCarbon()));
  EXPECT_TRUE(runAccepts(ironOnCarbon()));
  RunParameters p = ironOnCarbon();
  p.projectileCharge = p.projectileZ;  // a bare projectile
  p.projectileZ = 92.9f;               // INT(ZP) = 92
  EXPECT_TRUE(runAccepts(p));
  // Nothing at all may be printed on acceptance, not even an empty frame.
  EXPECT_EQ(consoleText(), "");
}

TEST_F(InputChecks, ARefusalNamesTheValueInAFramedBlock) {
  RunParameters p = ironOnCarbon();
  p.energy = 0.0f;
  EXPECT_FALSE(runAccepts(p));
  // The whole text is compared, so the frame counts too: a blank record, a row of stars, the
  // refusals, the advice, stars again, and a last blank with no line end after it.
  EXPECT_EQ(consoleText(), " \r\n" + kStars +
                               "\r\n incident energy (MeV/u) =   0.000000E+00 : it must be at least 0.01"
                               "\r\n try again with corrected values\r\n" +
                               kStars + "\r\n ");
}

TEST_F(InputChecks, EachValueTheFormulasCannotTakeIsRefused) {
  struct Case {
    const char* what;
    std::function<void(RunParameters&)> change;
    // False for values that only the run gate refuses, such as a charge above ZP or equal stopping
    // points; the review must then accept them without printing the line.
    bool refusedInReview;  // also refused before the review computes cross sections
    std::string line;
    // Reverses the expectation for the run gate: these rows must pass there and be refused in the
    // review. Rows that leave it out are refused by the run.
    bool tolerance = false;  // checked in the review only: the integrator judges the rest
  };
  // Each row alters one rule's value and leaves the others acceptable where it can. ZP = 0.9 also
  // sets the charge to 0, since the charge of 20 would otherwise exceed ZP and add a second
  // refusal. Energy 50 is within the allowed energies but sits at the zero of the stopping line: 4
  // − 0.1·40 = 0.
  const Case cases[] = {
      {"ZP below 1", [](RunParameters& p) { p.projectileZ = 0.9f; p.projectileCharge = 0.0f; }, true,
       " projectile atomic number ZP =   9.000000E-01 : INT(ZP) must be 1 to 92"},
      {"ZP above 92", [](RunParameters& p) { p.projectileZ = 93.0f; }, true,
       " projectile atomic number ZP =      93.000000 : INT(ZP) must be 1 to 92"},
      {"energy negative", [](RunParameters& p) { p.energy = -1.0f; }, true,
       " incident energy (MeV/u) =      -1.000000 : it must be at least 0.01"},
      {"energy below the models' range", [](RunParameters& p) { p.energy = 0.009f; }, true,
       " incident energy (MeV/u) =   9.000000E-03 : it must be at least 0.01"},
      {"ZT zero", [](RunParameters& p) { p.targetZ = 0.0f; }, true,
       " target atomic number ZT =   0.000000E+00 : it must be above 0 and at most 92"},
      {"ZT above 92", [](RunParameters& p) { p.targetZ = 93.0f; }, true,
       " target atomic number ZT =      93.000000 : it must be above 0 and at most 92"},
      {"AT zero", [](RunParameters& p) { p.targetMass = 0.0f; }, true,
       " target atomic mass =   0.000000E+00 : it must be positive"},
      {"density zero", [](RunParameters& p) { p.targetDensity = 0.0f; }, true,
       " target density (g/cm3) =   0.000000E+00 : it must be positive"},
      {"charge above ZP", [](RunParameters& p) { p.projectileCharge = 27.0f; }, false,
       " incident charge =      27.000000 : it must not exceed ZP =      26.000000"},
      {"AP zero", [](RunParameters& p) { p.projectileMass = 0.0f; }, false,
       " projectile mass =   0.000000E+00 : it must be positive"},
      {"minimum step zero", [](RunParameters& p) { p.minStep = 0.0f; }, false,
       " minimum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"},
      {"maximum step negative", [](RunParameters& p) { p.maxStep = -5.0f; }, false,
       " maximum step (\xE6g/cm\xFD) =      -5.000000 : it must be positive"},
      {"E1 = E2", [](RunParameters& p) { p.E2 = p.E1; }, false,
       " stopping power points: E1 =      10.000000 equals E2 : they must differ"},
      {"S1 = S2", [](RunParameters& p) { p.S2 = p.S1; }, false,
       " stopping power points: S1 =       4.000000 equals S2 : they must differ"},
      {"no stopping power at the incident energy", [](RunParameters& p) { p.energy = 50.0f; }, false,
       " stopping power at the incident energy =   0.000000E+00 : it must not be 0"},
      {"erel below the unit roundoff", [](RunParameters& p) { p.erel = 6.0e-8f; }, true,
       " relative uncertainty erel =   6.000000E-08 : it must be 1.2E-07 to 0.1", true},
      {"erel above 0.1", [](RunParameters& p) { p.erel = 10.0f; }, true,
       " relative uncertainty erel =      10.000000 : it must be 1.2E-07 to 0.1", true},
      {"erabs negative", [](RunParameters& p) { p.erabs = -1.0e-6f; }, true,
       " absolute uncertainty erabs =  -1.000000E-06 : it must be 0 to 0.1", true},
      {"erabs huge", [](RunParameters& p) { p.erabs = 1.0e38f; }, true,
       " absolute uncertainty erabs =   1.000000E+38 : it must be 0 to 0.1", true},
  };
  for (const Case& c : cases) {
    RunParameters p = ironOnCarbon();
    // Applied to a fresh record in every pass, so no change carries over to the next row.
    c.change(p);
    // The stream collects text across calls. Without this reset, a line printed by an earlier call
    // could satisfy the search, or spoil a check that the line is absent.
    out_.str("");
    // Result and text are tested together: a refusal without its line fails, and so does an
    // acceptance that prints it.
    EXPECT_EQ(runAccepts(p), c.tolerance) << c.what;
    EXPECT_EQ(consoleText().find(c.line) != std::string::npos, !c.tolerance) << c.what << consoleText();
    out_.str("");
    EXPECT_EQ(reviewAccepts(p), !c.refusedInReview) << c.what;
    EXPECT_EQ(consoleText().find(c.line) != std::string::npos, c.refusedInReview) << c.what;
  }
}

TEST_F(InputChecks, DegenerateStoppingPointsAreRefusedOnlyWithTheCorrectionOn) {
  RunParameters p = ironOnCarbon();
  // Both pairs coincide, which would leave no slope to compute; with the correction off the points
  // are not used, so they must not block the run.
  p.E2 = p.E1;
  p.S2 = p.S1;
  p.stoppingCorrection = 0;
  EXPECT_TRUE(runAccepts(p));
}

TEST_F(InputChecks, EveryProblemIsListedInOneBlock) {
  RunParameters p = ironOnCarbon();
  p.minStep = 0.0f;
  p.maxStep = 0.0f;
  EXPECT_FALSE(runAccepts(p));
  // The exact text also shows that the refusals share one frame, minimum before maximum, and that
  // a zero step does not bring a further complaint about the number of steps.
  EXPECT_EQ(consoleText(), " \r\n" + kStars +
                               "\r\n minimum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"
                               "\r\n maximum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"
                               "\r\n try again with corrected values\r\n" +
                               kStars + "\r\n ");
}

}  // namespace

namespace {

// The run's inputs in the calculation's units, with steps and maximum thickness in µg/cm².
CalculationInputs withSteps(float minStep, float maxStep, float tmax) {
  CalculationInputs p = calculationInputs(ironOnCarbon(), {});
  // Set after the conversion, so the three values reach the check as given, with no unit change
  // applied to them.
  p.minStep = minStep;
  p.maxStep = maxStep;
  p.maxThickness = tmax;
  return p;
}

}  // namespace

TEST_F(InputChecks, StepsMustReachTheMaximumThicknessInAMillionSteps) {
  struct Case {
    const char* what;
    CalculationInputs inputs;
    const char* refusal;  // the start of the refusal, or nothing
  };
  CalculationInputs negativeFactor = calculationInputs(ironOnCarbon(), {});
  // One factor out of the array is made negative; the refusal must give that process by name, so
  // the row also pins which name belongs to index 13.
  negativeFactor.userFactor[13] = -1.0f;
  // Two ways to fail are covered: too many steps, and steps lost to float rounding. Near 20000
  // neighbouring floats lie about 0.002 apart, so adding 1.0e-7 changes nothing. A step of 0.001
  // still moves the sum below 32768, where the spacing is 0.00195, but from there on it is 0.0039
  // and less than half a spacing is rounded away.
  const Case cases[] = {
      {"the shipped steps", withSteps(1.0f, 1000.0f, 5000.0f), nullptr},
      {"a maximum step below the float spacing", withSteps(1.0f, 1.0e-7f, 20000.0f),
       " maximum step (\xE6g/cm\xFD) =   1.000000E-07 : the run would take more than 1000000"},
      {"steps that stall at 32768", withSteps(0.001f, 0.001f, 100000.0f),
       " maximum step (\xE6g/cm\xFD) =   1.000000E-03 : the run would take more than 1000000"},
      {"a minimum step that alone needs too many steps", withSteps(1.0e-7f, 1000.0f, 5000.0f),
       " minimum step (\xE6g/cm\xFD) =   1.000000E-07 : the run would take more than 1000000"},
      {"a negative scale factor", negativeFactor,
       " scale factor of 2s Ionization =      -1.000000 : it must not be negative"},
  };
  for (const Case& c : cases) {
    out_.str("");
    // A null refusal stands for acceptance, so one field carries both the expected result and the
    // text.
    EXPECT_EQ(runInputsAcceptable(c.inputs, console_), c.refusal == nullptr) << c.what;
    if (c.refusal != nullptr) {
      EXPECT_NE(consoleText().find(c.refusal), std::string::npos) << c.what << consoleText();
    }
  }
}

TEST_F(InputChecks, TheRefusedStepNamesTheSmallestOneThatReachesTheThickness) {
  // With a step of 0.001 the way to 5000 takes about five million steps. The suggestion should lie
  // near 5000 / 1000000 = 0.005, shifted a little by float rounding.
  const CalculationInputs p = withSteps(1.0f, 1.0e-3f, 5000.0f);
  EXPECT_FALSE(runInputsAcceptable(p, console_));
  const size_t at = consoleText().find("it must be at least");
  ASSERT_NE(at, std::string::npos) << consoleText();
  // The searched phrase is 19 characters long, so this starts right behind it; stof skips the
  // blank and stops after the number. The assertion above must come first, because a failed search
  // gives no position to count from.
  const float smallest = std::stof(consoleText().substr(at + 19));
  const auto fits = [&](float maxStep) {
    // Walks the same ladder as the program instead of dividing, since only the walk shows a stall
    // or the effect of rounding.
    const LadderWalk walk = walkLadder(p.minStep, maxStep, p.maxThickness);
    return !walk.stalls && walk.thicknesses <= kMostOutputThicknesses;
  };
  EXPECT_TRUE(fits(smallest));  // the value as printed
  // Shows that the suggestion is close to the smallest possible, not merely large enough: ten
  // percent less must fail.
  EXPECT_FALSE(fits(smallest * 0.9f));
}

TEST_F(InputChecks, ValuesTheParameterFileCannotHoldAreRefusedInTheReview) {
  struct Case {
    const char* what;
    std::function<void(RunParameters&)> change;
    std::string line;
  };
  // The limits follow from the printed field. A mass has four characters with its point, so 999.
  // and -99. fit and 1000. does not. The last row fails through rounding: 3.4028e38 prints with
  // four digits as .3403E+39, which is beyond the largest float when read back. It also breaks the
  // tolerance range, so the search looks for the file's own line.
  const Case cases[] = {
      {"a projectile mass of four digits", [](RunParameters& p) { p.projectileMass = 1000.0f; },
       " projectile mass =    1000.000000 : the file holds -99 to 999"},
      {"a charge beyond its field", [](RunParameters& p) { p.projectileCharge = 1.0e38f; },
       " projectile charge =   1.000000E+38 : the file holds -99 to 999"},
      {"a thickness beyond its field", [](RunParameters& p) { p.maxThickness = 1.0e38f; },
       " maximum thickness =   1.000000E+38 : the file holds -9999.99 to 99999.99"},
      {"a thickness the result files cannot print", [](RunParameters& p) { p.maxThickness = 1000.0f; },
       " maximum thickness =    1000.000000 : the file holds below 1000 mg/cm2"},
      {"a tolerance printed beyond the float range", [](RunParameters& p) { p.erel = 3.4028e38f; },
       " erel =   3.402800E+38 : the file holds up to 3.4E+38"},
  };
  for (const Case& c : cases) {
    RunParameters p = ironOnCarbon();
    c.change(p);
    out_.str("");
    EXPECT_FALSE(reviewAccepts(p)) << c.what;
    EXPECT_NE(consoleText().find(c.line), std::string::npos) << c.what << "\n" << consoleText();
  }
  out_.str("");
  RunParameters p = ironOnCarbon();
  // Just under the limit of 1000 mg/cm², to show that the limit itself is the first value refused.
  p.maxThickness = 999.99f;
  EXPECT_TRUE(reviewAccepts(p)) << consoleText();
}

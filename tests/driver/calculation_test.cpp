#include "driver/calculation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "driver_test_support.h"
#include "text/console.h"

namespace {

// Runs a calculation in process with the typed lines `typed`; returns the console output.
std::string runWithInput(const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  console().rebind(in, out);
  const FixedClock clock;
  runCalculation(clock);
  console().finish();
  console().rebind(std::cin, std::cout);
  return out.str();
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kStars50(50, '*');
const std::string kTooManyElectrons = "\r\n \r\n" + kStars50 + "\r\n too much electrons ...\r\n try again with ZP-Q < 29\r\n" +
                                      kStars50 + "\r\n \r\n";

}  // namespace

TEST(Calculation, TwentyNineElectronsAreRefusedAndTheReviewRunsAgain) {
  ScratchDirectory scratch;
  RunParameters inputs = runInputs(36.0f, 7.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.01f);
  inputs.minStep = 1.0f;
  writeParameterLines(inputs);
  // First review: no change anywhere. Second review: change only the charge, to 7.1 (28.9
  // electrons, truncated to 28).
  const std::string firstReview = "\n\n\n\n";
  const std::string secondReview = "y\n\ny\n7.1\n\n\n\n\n\n\n\n\n\n\n\n\n";
  const std::string console = runWithInput(firstReview + secondReview);
  EXPECT_EQ(occurrences(console, kTooManyElectrons), 1u);
  EXPECT_LT(console.find(kTooManyElectrons), console.find("Projectile charge ="));
  EXPECT_EQ(occurrences(console, " achieved thickness="), 10u);
  EXPECT_NE(console.find("Think to save or rename these results ! "), std::string::npos);
  for (const char* name : {"KOR06.PRN", "KOR713.PRN", "KOR1420.PRN", "KOR2128.PRN", "KORPIED.PRN", "POPMEAN.PRN"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
}

TEST(CalculationDeathTest, RunsThatCannotStartEndWithTheirMessageAndNoResultFiles) {
  struct Case {
    const char* what;
    bool withFile;
    RunParameters inputs;
    std::string message;  // regular expression for the console output
  };
  RunParameters zeroStep = runInputs(18.0f, 10.0f, 40.0f, 6.0f, 12.01f, 2.0f, 10.0f, 0.01f);
  zeroStep.minStep = 0.0f;
  const Case cases[] = {
      {"no parameter file", false, {}, "iflag=2 !! Input data file problem"},
      {"29 electrons", true, runInputs(36.0f, 7.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.01f),
       "too much electrons \\.\\.\\.\r\n try again with ZP-Q < 29"},
      {"zero minimum step", true, zeroStep, "try again with corrected values"},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    if (c.withFile) writeParameterLines(c.inputs);
    EXPECT_EXIT(
        {
          std::istringstream none;
          console().rebind(none, std::cerr);
          const FixedClock clock;
          runCalculation(clock);
        },
        testing::ExitedWithCode(0), c.message)
        << c.what;
    EXPECT_FALSE(std::filesystem::exists("KOR06.PRN")) << c.what;
  }
}

TEST(Calculation, IntegrationFailureIsExplainedByItsState) {
  struct Case {
    int32_t MSTATE;
    std::string lines;
  };
  const Case cases[] = {
      {3, "problem integrating with QDIFF\r\n more than 1000 iterations have been atempted ...\r\n"
          " try reducing maximum step size\r\n"},
      {4, "problem integrating with QDIFF\r\n you are probably asking too much accuracy ...\r\n"
          " try again with larger uncertainties\r\n"},
      // The two texts make one free-form line, continued where it reaches the line width.
      {5, "problem integrating with QDIFF\r\n for some reason, the problem is very stiff and cannot be solved "
          "with the prese\r\nnt integration routine\r\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    console().rebind(std::cin, out);
    reportIntegrationFailure(c.MSTATE);
    console().finish();
    console().rebind(std::cin, std::cout);
    EXPECT_EQ(out.str(), c.lines) << c.MSTATE;
  }
}

#include "input/thickness_ladder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {

// The output thicknesses from the minimum step on, as the thickness loop visits them.
std::vector<float> outputThicknesses(float minStep, float maxStep, float tmax) {
  std::vector<float> thicknesses;
  // The loop has no condition of its own: it ends only because nextThickness reaches tmax. The
  // minimum step is stored before the first test against tmax, so the list is never empty.
  for (float X = minStep;; X = nextThickness(X, minStep, maxStep, tmax)) {
    thicknesses.push_back(X);
    if (X >= tmax) return thicknesses;
  }
}

}  // namespace

TEST(ThicknessLadder, SixtyMicrogramsInQuarterMicrogramStepsGiveSixtyTwoLines) {
  std::vector<float> expected;
  // Twenty minimum steps lead to 5. From there the ladder takes over: 0.5 up to 15, 1 up to 20, 2
  // up to 50, then 5, which makes 20 + 20 + 5 + 15 + 2 = 62 values.
  for (int i = 1; i <= 20; ++i) expected.push_back(0.25f * static_cast<float>(i));
  for (int i = 1; i <= 20; ++i) expected.push_back(5.0f + 0.5f * static_cast<float>(i));
  for (int i = 16; i <= 20; ++i) expected.push_back(static_cast<float>(i));
  for (int i = 22; i <= 50; i += 2) expected.push_back(static_cast<float>(i));
  expected.push_back(55.0f);
  expected.push_back(60.0f);
  ASSERT_EQ(expected.size(), 62u);
  EXPECT_EQ(outputThicknesses(0.25f, 1000.0f, 60.0f), expected);
}

TEST(ThicknessLadder, StepByThicknessJustReached) {
  struct Case {
    float X, minStep, maxStep, step;
  };
  const Case cases[] = {
      {0.1f, 0.01f, 1000.0f, 0.01f},      // X <= 0.2
      {0.2f, 0.001f, 1000.0f, 0.001f},    // X <= 0.2, beyond the first-step limit
      {0.21f, 0.001f, 1000.0f, 0.05f},
      {1.4998f, 0.001f, 1000.0f, 0.05f},  // thresholds are the decimals given, not rounded ones
      {1.4999f, 0.001f, 1000.0f, 0.1f},
      {1.9999f, 0.001f, 1000.0f, 0.2f},
      {4.9999f, 0.001f, 1000.0f, 0.5f},
      {14.999f, 0.001f, 1000.0f, 1.0f},
      {19.99f, 0.001f, 1000.0f, 2.0f},
      {49.99f, 0.001f, 1000.0f, 5.0f},
      {149.99f, 0.001f, 1000.0f, 10.0f},
      {199.99f, 0.001f, 1000.0f, 20.0f},
      {499.99f, 0.001f, 1000.0f, 50.0f},
      {1499.9f, 0.001f, 1000.0f, 100.0f},
      {1999.0f, 0.001f, 1000.0f, 200.0f},
      {4999.0f, 0.001f, 1000.0f, 500.0f},
      {14999.0f, 0.001f, 1e6f, 1000.0f},
      {19999.0f, 0.001f, 1e6f, 2000.0f},
      {49999.0f, 0.001f, 1e6f, 5000.0f},
      {1.0e6f, 0.001f, 1e6f, 5000.0f},
      {30.0f, 10.0f, 1000.0f, 10.0f},     // below 20 minimum steps the minimum step governs
      {200.0f, 10.0f, 1000.0f, 20.0f},
      {600.0f, 0.25f, 30.0f, 30.0f},      // the maximum step caps the ladder
      {1.0f, 0.001f, 0.02f, 0.02f},
  };
  // Compared exactly, so the function must return the step constants themselves and not a value
  // computed near them.
  for (const Case& c : cases) EXPECT_EQ(thicknessStep(c.X, c.minStep, c.maxStep), c.step) << c.X;
}

TEST(ThicknessLadder, LastLineIsAtTmaxAndAMinimumStepBeyondTmaxGivesOneLine) {
  // From 55 the step of 5 would lead to 60, so the last step is shortened to end on 57.3.
  const std::vector<float> run = outputThicknesses(0.25f, 1000.0f, 57.3f);
  EXPECT_EQ(run.back(), 57.3f);
  EXPECT_EQ(run[run.size() - 2], 55.0f);
  // A minimum step of 80 is not cut back to the 60 of tmax: the single line stays at 80.
  EXPECT_EQ(outputThicknesses(80.0f, 1000.0f, 60.0f), std::vector<float>{80.0f});
  EXPECT_EQ(outputThicknesses(60.0f, 1000.0f, 60.0f), std::vector<float>{60.0f});
}

// After a layer boundary the ladder goes on where the one target's would: the first of its
// thicknesses beyond the boundary.
TEST(ThicknessLadder, ALayerBoundaryRejoinsTheLadderOfOneTarget) {
  const std::vector<float> ladder = outputThicknesses(1.0f, 1000.0f, 3000.0f);
  for (const float boundary : {0.5f, 1.0f, 19.5f, 100.0f, 123.0f, 1999.0f}) {
    const float after = ladderThicknessAfter(boundary, 1.0f, 1000.0f);
    EXPECT_EQ(after, *std::upper_bound(ladder.begin(), ladder.end(), boundary)) << boundary;
  }
  // A ladder whose steps no longer change the thickness goes on from the boundary itself.
  EXPECT_EQ(ladderThicknessAfter(1.0e9f, 1.0e-3f, 1.0e-3f), 1.0e9f + 1.0e-3f);
}

#include <gtest/gtest.h>

#include <cmath>

#include "crosssections/capture.h"
#include "tests/crosssections/capture_collision.h"
#include "tests/crosssections/capture_models_double.h"

namespace {

TEST(MecTargetShells, ShellCountsElectronsAndChargesFollowZT) {
  struct Case {
    float ZT;
    int32_t count;
    float NL, NM;
  };
  // K shell alone below 3; partly filled L below 10 and M below 28.
  const Case cases[] = {{1.0f, 1, -1.0f, -9.0f}, {2.9f, 1, 0.9f, -7.1f}, {3.0f, 2, 1.0f, -7.0f},
                        {6.0f, 2, 4.0f, -4.0f},  {10.0f, 2, 8.0f, 0.0f}, {18.9f, 2, 8.0f, 8.9f},
                        {19.0f, 3, 8.0f, 9.0f},  {27.0f, 3, 8.0f, 17.0f}, {28.0f, 3, 8.0f, 18.0f},
                        {79.0f, 3, 8.0f, 18.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ZT);
    const TargetShells t = targetShells(c.ZT);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.electrons[0], 2.0f);
    EXPECT_FLOAT_EQ(t.electrons[1], c.NL);
    EXPECT_FLOAT_EQ(t.electrons[2], c.NM);
    EXPECT_FLOAT_EQ(t.charge[0], c.ZT - 0.3f);
    EXPECT_FLOAT_EQ(t.charge[1], (c.ZT - 0.35f * c.NL - 1.7f) / 2.0f);
    EXPECT_FLOAT_EQ(t.charge[2], (c.ZT - 0.35f * c.NM - 8.8f) / 3.0f);
  }
}

TEST(MecCapture, AgreesWithIndependentDoublePrecisionEvaluation) {
  struct Case {
    float ZP, y1s, y2, y3, ZT, E;
    double tolerance;  // relative: q is a difference of two square roots near 1 in single precision
  };
  const Case cases[] = {
      {18.0f, 0.0f, 0.0f, 0.0f, 6.0f, 20.0f, 1e-4},     // bare, L shell partly filled
      {18.0f, 0.0f, 0.0f, 0.0f, 2.0f, 20.0f, 1e-4},     // K shell only
      {18.0f, 0.0f, 0.0f, 0.0f, 13.0f, 5.0f, 1e-4},     // vp below vt for the target K shell
      {18.0f, 1.3f, 2.4f, 0.6f, 22.0f, 10.0f, 1e-4},    // partly dressed, M shell partly filled
      {54.0f, 2.0f, 8.0f, 5.5f, 79.0f, 100.0f, 1e-4},   // heavy, full M shell
      {92.0f, 0.0f, 0.0f, 0.0f, 29.0f, 1000.0f, 1e-4},  // relativistic
      // Slow: e^(πν) is beyond single precision; exponents near 500 carry 1e-3 relative error.
      {92.0f, 1.0f, 0.0f, 0.0f, 92.0f, 0.05f, 2e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ZP=" << c.ZP << " ZT=" << c.ZT << " E=" << c.E);
    const std::array<float, 3> got = mecCapture(collisionOf(c.ZP, c.y1s, c.y2, c.y3, c.ZT, c.E));
    const std::array<double, 3> want = doublemodel::mec({c.ZP, c.y1s, c.y2, c.y3}, c.ZT, c.E);
    for (int n = 0; n < 3; ++n) {
      EXPECT_TRUE(std::isfinite(got[n]));
      EXPECT_GT(want[n], 0.0);
      EXPECT_NEAR(static_cast<double>(got[n]) / want[n], 1.0, c.tolerance) << "shell n=" << n + 1;
    }
  }
}

TEST(MecCapture, UnboundProjectileShellCapturesNothing) {
  // Neutral H: the n = 3 charge is exactly 0. H⁻ (1s²): the n = 2 and n = 3 charges are
  // negative, where the formula as written would turn negative.
  const std::array<float, 3> neutral = mecCapture(collisionOf(1.0f, 1.0f, 0.0f, 0.0f, 6.0f, 1.0f));
  EXPECT_GT(neutral[0], 0.0f);
  EXPECT_GT(neutral[1], 0.0f);
  EXPECT_EQ(neutral[2], 0.0f);
  const std::array<float, 3> anion = mecCapture(collisionOf(1.0f, 2.0f, 0.0f, 0.0f, 6.0f, 1.0f));
  EXPECT_GT(anion[0], 0.0f);
  EXPECT_EQ(anion[1], 0.0f);
  EXPECT_EQ(anion[2], 0.0f);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>

#include "crosssections/capture.h"
#include "tests/crosssections/capture_collision.h"
#include "tests/crosssections/capture_models_double.h"

namespace {

void expectAgreement(const Collision& c, double tolerance) {
  const std::array<float, 3> got = recCapture(c);
  const std::array<double, 3> want =
      doublemodel::rec({c.ZP, c.mean.y1s, c.mean.y2, c.mean.y3}, c.ZT, c.energy);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(got[k]));
    EXPECT_GT(want[k], 0.0);
    EXPECT_NEAR(static_cast<double>(got[k]) / want[k], 1.0, tolerance) << "R" << k;
  }
}

TEST(RecCapture, AgreesWithIndependentDiracAndStobbeEvaluation) {
  // The Dirac form 1 − [1 + t²]^(−1/2) cancels in single precision for small charges, and β
  // cancels at low energy, so the cases keep charges of 10 or more and state the tolerance
  // each one's rounding allows.
  struct Case {
    float ZP, y1s, y2, y3, ZT, E;
    double tolerance;
  };
  const Case cases[] = {
      {18.0f, 0.0f, 0.0f, 0.0f, 6.0f, 20.0f, 2e-5},     // bare
      {18.0f, 1.3f, 2.4f, 0.6f, 22.0f, 10.0f, 1e-4},    // partly dressed
      {54.0f, 2.0f, 8.0f, 5.5f, 79.0f, 100.0f, 2e-5},   // three different effective charges
      {92.0f, 0.0f, 0.0f, 0.0f, 29.0f, 1000.0f, 2e-5},  // relativistic binding and velocity
      {92.0f, 2.0f, 1.0f, 0.0f, 6.0f, 0.1f, 1e-3},      // slow: β from 1 − γ⁻² near 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ZP=" << c.ZP << " ZT=" << c.ZT << " E=" << c.E);
    expectAgreement(collisionOf(c.ZP, c.y1s, c.y2, c.y3, c.ZT, c.E), c.tolerance);
  }
}

TEST(RecCapture, NeutralHydrogenAndHeliumStayFinite) {
  // The 2p3/2 effective charge ZP − y1s is exactly 0 and its term vanishes; 2s and 2p1/2 keep
  // their small binding energies.
  for (const float ZP : {1.0f, 2.0f}) {
    for (const float E : {0.5f, 2.0f, 50.0f}) {
      SCOPED_TRACE(testing::Message() << "ZP=" << ZP << " E=" << E);
      const std::array<float, 3> r = recCapture(collisionOf(ZP, ZP, 0.0f, 0.0f, 6.0f, E));
      for (const float value : r) {
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_GT(value, 0.0f);
      }
    }
  }
}

TEST(RecCapture, LinearInTargetAtomicNumber) {
  const std::array<float, 3> one = recCapture(collisionOf(26.0f, 1.0f, 2.0f, 0.0f, 1.0f, 30.0f));
  for (const float ZT : {2.0f, 6.0f, 29.0f, 79.0f}) {
    const std::array<float, 3> r = recCapture(collisionOf(26.0f, 1.0f, 2.0f, 0.0f, ZT, 30.0f));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r[k], ZT * one[k]) << "ZT=" << ZT << " R" << k;
  }
}

}  // namespace

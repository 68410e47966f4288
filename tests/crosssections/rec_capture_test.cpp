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
    if (want[k] <= 1e-30) continue;  // the 2p3/2 level of a neutral H or He is unbound
    EXPECT_NEAR(static_cast<double>(got[k]) / want[k], 1.0, tolerance) << "R" << k;
  }
}

TEST(RecCapture, AgreesWithIndependentDiracAndStobbeEvaluationOverTheInputRange) {
  // Small effective charges (a bare proton, the 2s of neutral helium) and fast electrons (small
  // η) are where single precision would cancel. Below a few MeV/u the velocity itself, from
  // 1 − γ⁻² near 0, limits the agreement, so the slow case has its own tolerance.
  struct Dressing {
    float y1s, y2, y3;
  };
  const Dressing dressings[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 8, 0}, {2, 8, 18}};
  for (const float ZP : {1.0f, 2.0f, 6.0f, 18.0f, 54.0f, 92.0f}) {
    for (const Dressing& d : dressings) {
      if (d.y1s + d.y2 + d.y3 > ZP) continue;
      for (const float ZT : {1.0f, 6.0f, 79.0f}) {
        for (const float E : {10.0f, 50.0f, 300.0f, 1000.0f, 5000.0f}) {
          SCOPED_TRACE(testing::Message() << "ZP=" << ZP << " y=" << d.y1s << "," << d.y2 << "," << d.y3
                                          << " ZT=" << ZT << " E=" << E);
          expectAgreement(collisionOf(ZP, d.y1s, d.y2, d.y3, ZT, E), 1e-5);
        }
      }
    }
  }
  SCOPED_TRACE("slow");
  expectAgreement(collisionOf(92.0f, 2.0f, 1.0f, 0.0f, 6.0f, 0.1f), 1e-3);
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

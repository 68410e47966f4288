// The integrator on classic problems with known answers, called as the program calls it:
// QDIFF with MINT 3, a fresh start (MSTATE 1) for every output interval, EWT as a
// semi-relative threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/numerics/ode_support.h"

namespace {
using ode_test::QdiffRun;

// IWORK slots read by the tests.
constexpr int32_t kSteps = 3, kEvaluations = 4, kJacobians = 5, kMethod = 16;

// Robertson's chemical kinetics, stiff from the start.
void robertson(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = -0.04f * Y[0] + 1.0e4f * Y[1] * Y[2];
  YDOT[2] = 3.0e7f * Y[1] * Y[1];
  YDOT[1] = -YDOT[0] - YDOT[2];
}

TEST(OdeProblems, RobertsonSwitchesToBdfAndMatchesReferenceValues) {
  // Reference solution of this standard stiff test problem, computed to many digits.
  struct Point {
    float t, y1, y2, y3;
  };
  const Point points[] = {{0.4f, 0.9851721f, 3.386395e-5f, 0.01479409f},
                          {4.0f, 0.9055186f, 2.240477e-5f, 0.09445907f},
                          {40.0f, 0.7158271f, 9.185535e-6f, 0.2841637f},
                          {400.0f, 0.4505187f, 3.222901e-6f, 0.5494781f},
                          {4000.0f, 0.1832205f, 8.942371e-7f, 0.8167786f}};
  QdiffRun run(3, {1.0f, 0.0f, 0.0f});
  run.EPS = 1.0e-5f;
  run.EWT = 1.0e-9f;
  for (const Point& p : points) {
    run.MSTATE = 1;
    ASSERT_EQ(run.advance(robertson, p.t), 2) << "at t = " << p.t;
    EXPECT_EQ(run.T, p.t);
    EXPECT_NEAR(run.Y[0], p.y1, 2.0e-4f * p.y1) << "at t = " << p.t;
    EXPECT_NEAR(run.Y[1], p.y2, 2.0e-3f * p.y2) << "at t = " << p.t;
    EXPECT_NEAR(run.Y[2], p.y3, 2.0e-4f * p.y3 + 1.0e-6f) << "at t = " << p.t;
    // Every interval needs the stiff method and its finite-difference Jacobian.
    EXPECT_EQ(run.iwork(kMethod), 2) << "at t = " << p.t;
    EXPECT_GT(run.iwork(kJacobians), 0);
    EXPECT_GE(run.iwork(kEvaluations), run.iwork(kSteps) + 3 * run.iwork(kJacobians));
    // A stiff solver crosses even the widest interval in a modest number of steps.
    EXPECT_LT(run.iwork(kSteps), 400) << "at t = " << p.t;
  }
}

// Independent decay chains 1 -> 2 -> 3 -> 4 (stable), each with rates spread over three
// decades so that the system is stiff; chain c has its rates scaled by 1 + c/20.
constexpr float kRates[3] = {1.0f, 40.0f, 2000.0f};
float chainScale(int32_t chain) { return 1.0f + static_cast<float>(chain) / 20.0f; }

void decayChains(int32_t& N, float&, float* Y, float* YDOT, void*) {
  for (int32_t base = 0; base + 4 <= N; base += 4) {
    const float s = chainScale(base / 4);
    const float d1 = kRates[0] * s * Y[base];
    const float d2 = kRates[1] * s * Y[base + 1];
    const float d3 = kRates[2] * s * Y[base + 2];
    YDOT[base] = -d1;
    YDOT[base + 1] = d1 - d2;
    YDOT[base + 2] = d2 - d3;
    YDOT[base + 3] = d3;
  }
}

// Bateman's solution of one chain started with all atoms in member 1.
std::vector<double> batemanChain(int32_t chain, double t) {
  const double s = chainScale(chain);
  const double k1 = static_cast<double>(kRates[0]) * s, k2 = static_cast<double>(kRates[1]) * s,
               k3 = static_cast<double>(kRates[2]) * s;
  const double e1 = std::exp(-k1 * t), e2 = std::exp(-k2 * t), e3 = std::exp(-k3 * t);
  const double y1 = e1;
  const double y2 = k1 * (e1 / (k2 - k1) + e2 / (k1 - k2));
  const double y3 =
      k1 * k2 * (e1 / ((k2 - k1) * (k3 - k1)) + e2 / ((k1 - k2) * (k3 - k2)) + e3 / ((k1 - k3) * (k2 - k3)));
  return {y1, y2, y3, 1.0 - y1 - y2 - y3};
}

std::vector<float> chainStart(int32_t N) {
  std::vector<float> y(static_cast<size_t>(N), 0.0f);
  for (int32_t i = 0; i < N; i += 4) y[static_cast<size_t>(i)] = 1.0f;
  return y;
}

// Largest error relative to max(|exact|, EWT), the measure the error weights use.
double worstChainError(const QdiffRun& run, double t) {
  double worst = 0.0;
  for (int32_t c = 0; c < run.N / 4; ++c) {
    const std::vector<double> exact = batemanChain(c, t);
    for (int32_t m = 0; m < 4; ++m) {
      const double weight = std::max(std::fabs(exact[static_cast<size_t>(m)]), static_cast<double>(run.EWT));
      const double err =
          std::fabs(static_cast<double>(run.Y[static_cast<size_t>(4 * c + m)]) - exact[static_cast<size_t>(m)]);
      worst = std::max(worst, err / weight);
    }
  }
  return worst;
}

TEST(OdeProblems, DecayChainsFollowBatemanAtSeveralSizes) {
  // N = 84 is the program's size, with its work arrays of 8700 and 110 entries.
  for (int32_t N : {4, 84}) {
    QdiffRun run(N, chainStart(N));
    const float outputs[] = {0.001f, 0.01f, 0.05f, 0.3f, 1.0f, 3.0f, 10.0f};
    for (float tout : outputs) {
      run.MSTATE = 1;
      ASSERT_EQ(run.advance(decayChains, tout), 2) << "N = " << N << ", t = " << tout;
      EXPECT_EQ(run.T, tout);
      EXPECT_LT(worstChainError(run, tout), 5.0e-3) << "N = " << N << ", t = " << tout;
    }
    EXPECT_EQ(run.iwork(kMethod), 2) << "N = " << N;
    // Each matrix formation costs N extra evaluations.
    EXPECT_GE(run.iwork(kEvaluations), run.iwork(kSteps) + N * run.iwork(kJacobians));
  }
}

TEST(OdeProblems, DecayChainContinuedAcrossOutputPoints) {
  // MSTATE 2 carried from call to call: one integration, reported at each output point.
  QdiffRun fresh(4, chainStart(4));
  QdiffRun continued(4, chainStart(4));
  int32_t totalFreshSteps = 0;
  for (float tout : {0.2f, 0.5f, 1.0f, 2.0f, 5.0f}) {
    ASSERT_EQ(continued.advance(decayChains, tout), 2);
    EXPECT_EQ(continued.T, tout);
    EXPECT_LT(worstChainError(continued, tout), 5.0e-3) << "t = " << tout;
    fresh.MSTATE = 1;
    ASSERT_EQ(fresh.advance(decayChains, tout), 2);
    totalFreshSteps += fresh.iwork(kSteps);
  }
  // The continued integration keeps its history: its step count grows over the calls and
  // stays below that of the fresh starts, which pay for a new start every time.
  EXPECT_LT(continued.iwork(kSteps), totalFreshSteps);
  // The integrator's own T lies at or beyond the last output point.
  EXPECT_GE(continued.work(166), 5.0f);
}

// Harmonic oscillator y'' = -y, not stiff.
void oscillator(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = Y[1];
  YDOT[1] = -Y[0];
}

TEST(OdeProblems, OscillatorStaysWithAdams) {
  for (int32_t MINT : {1, 3}) {
    QdiffRun run(2, {1.0f, 0.0f});
    run.MINT = MINT;
    run.EPS = 1.0e-6f;
    run.EWT = 1.0f;  // absolute error control: |y| <= 1
    for (int32_t k = 1; k <= 8; ++k) {
      const float tout = 0.8f * static_cast<float>(k);
      run.MSTATE = 1;
      ASSERT_EQ(run.advance(oscillator, tout), 2);
      EXPECT_NEAR(run.Y[0], std::cos(tout), 5.0e-5f) << "MINT " << MINT << ", t = " << tout;
      EXPECT_NEAR(run.Y[1], -std::sin(tout), 5.0e-5f) << "MINT " << MINT << ", t = " << tout;
      EXPECT_EQ(run.iwork(kMethod), 1) << "MINT " << MINT;
      EXPECT_EQ(run.iwork(kJacobians), 0) << "MINT " << MINT;
    }
  }
}

// Van der Pol's equation with a large parameter: long slow phases on the branch where
// mu*(1 - y1^2)*y2 = y1, separated by fast jumps.
constexpr float kMu = 1000.0f;
void vanDerPol(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = Y[1];
  YDOT[1] = kMu * (1.0f - Y[0] * Y[0]) * Y[1] - Y[0];
}

// On the slow branch from y1 = 2 at t = 0: ln y1 - y1^2/2 = ln 2 - 2 + t/mu.
double slowBranch(double t) {
  const double target = std::log(2.0) - 2.0 + t / static_cast<double>(kMu);
  double lo = 1.0, hi = 2.0;  // ln y - y^2/2 decreases on (1, 2]
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (std::log(mid) - 0.5 * mid * mid > target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

TEST(OdeProblems, VanDerPolFollowsSlowBranchThenJumps) {
  // Start on the slow branch: y2 = y1/(mu*(1 - y1^2)).
  QdiffRun run(2, {2.0f, 2.0f / (kMu * (1.0f - 4.0f))});
  run.EPS = 1.0e-5f;
  run.EWT = 1.0e-6f;
  for (float tout : {100.0f, 200.0f, 400.0f, 600.0f, 700.0f}) {
    run.MSTATE = 1;
    ASSERT_EQ(run.advance(vanDerPol, tout), 2) << "t = " << tout;
    EXPECT_NEAR(static_cast<double>(run.Y[0]), slowBranch(static_cast<double>(tout)), 1.0e-3) << "t = " << tout;
    EXPECT_EQ(run.iwork(kMethod), 2) << "t = " << tout;
  }
  // The jump from y1 = 1 to about -2 comes near t = mu*(3/2 - ln 2) = 807. Its steps fall
  // below the roundoff level of T there, which warning 5 reports, once.
  run.MSTATE = 1;
  run.takeLines();
  ASSERT_EQ(run.advance(vanDerPol, 900.0f), 2);
  const std::vector<std::string> lines = run.takeLines();
  EXPECT_LT(run.Y[0], -1.7f);
  EXPECT_GT(run.Y[0], -2.01f);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "        205           5");
  EXPECT_EQ(lines[1].substr(0, 16), "EQDIF35WRN At T,");
}

}  // namespace

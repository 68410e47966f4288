// The routines under the integrator (coefficients, prediction, interpolation, rescaling,
// root finder) and the options of EQDIF3 that the program does not use: user and banded
// Jacobians, implicit forms, one-step mode, and root finding through QDIFF.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "numerics/eqdif3.h"
#include "tests/numerics/ode_support.h"
#include "tests/support/captured_console.h"

namespace {

// EL(13,12) and TQ(3,12) as filled by SDCST.
struct Coefficients {
  float EL[13 * 12] = {};
  float TQ[3 * 12] = {};
  float el(int32_t I, int32_t J) const { return EL[(I - 1) + (J - 1) * 13]; }
  float tq(int32_t I, int32_t J) const { return TQ[(I - 1) + (J - 1) * 3]; }
};

Coefficients coefficients(int32_t MAXORD, int32_t MINT, int32_t ISWFLG) {
  Coefficients c;
  SDCST(MAXORD, MINT, ISWFLG, c.EL, c.TQ);
  return c;
}

TEST(OdeRoutines, CoefficientsOfBothFamilies) {
  struct Row {
    int32_t MINT, I, J;
    float expected;
  };
  // Nordsieck corrector vectors l(NQ) and error constants of the Adams-Moulton and BDF
  // formulas, with the stiffness ratios that automatic switching keeps in EL(3..6,1).
  const Row rows[] = {
      {1, 1, 1, 1.0f},          {1, 2, 1, 1.0f},          {1, 1, 2, 0.5f},
      {1, 3, 2, 0.5f},          {1, 1, 3, 5.0f / 12.0f},  {1, 3, 3, 0.75f},
      {1, 4, 3, 1.0f / 6.0f},   {1, 1, 4, 0.375f},        {1, 1, 5, 251.0f / 720.0f},
      {1, 1, 6, 95.0f / 288.0f}, {1, 13, 12, 1.0f / 479001600.0f},
      {1, 3, 1, 0.375f},        {1, 4, 1, 11.0f / 36.0f},
      {2, 1, 2, 2.0f / 3.0f},   {2, 3, 2, 1.0f / 3.0f},   {2, 1, 3, 6.0f / 11.0f},
      {2, 3, 3, 6.0f / 11.0f},  {2, 4, 3, 1.0f / 11.0f},  {2, 1, 4, 12.0f / 25.0f},
      {2, 1, 5, 60.0f / 137.0f}, {2, 3, 1, 0.375f},
  };
  const Coefficients adams = coefficients(12, 1, 3);
  const Coefficients bdf = coefficients(5, 2, 3);
  for (const Row& r : rows) {
    const Coefficients& c = r.MINT == 1 ? adams : bdf;
    EXPECT_FLOAT_EQ(c.el(r.I, r.J), r.expected) << "MINT " << r.MINT << " EL(" << r.I << "," << r.J << ")";
  }
  // Error constants: TQ(2,NQ) = -1/GAMMA(NQ+1) for Adams, (NQ+1)/l0 for BDF.
  EXPECT_FLOAT_EQ(adams.tq(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(adams.tq(2, 2), 12.0f);
  EXPECT_FLOAT_EQ(adams.tq(2, 3), 24.0f);
  EXPECT_FLOAT_EQ(adams.tq(2, 4), 720.0f / 19.0f);
  EXPECT_FLOAT_EQ(bdf.tq(2, 2), 4.5f);
  EXPECT_FLOAT_EQ(bdf.tq(3, 3), 5.0f * 11.0f / 6.0f);
  EXPECT_FLOAT_EQ(bdf.tq(1, 3), 0.5f);
  // Without switching EL(3,1) is left alone.
  Coefficients plain;
  plain.EL[2] = -7.0f;
  int32_t MAXORD = 5, MINT = 2, ISWFLG = 2;
  SDCST(MAXORD, MINT, ISWFLG, plain.EL, plain.TQ);
  EXPECT_EQ(plain.el(3, 1), -7.0f);
}

TEST(OdeRoutines, PredictionIsThePascalMatrixAndIsTakenBack) {
  // N = 2, NQ = 3: columns c1..c4 of small integers, so every sum is exact.
  int32_t N = 2, NQ = 3;
  std::vector<float> YH = {1, 2, 3, 5, 7, 11, 13, 17};
  const std::vector<float> original = YH;
  SDPSC(1, N, NQ, YH.data());
  // c1+c2+c3+c4, c2+2c3+3c4, c3+3c4, c4
  EXPECT_EQ(YH, (std::vector<float>{24, 35, 56, 78, 46, 62, 13, 17}));
  SDPSC(-1, N, NQ, YH.data());
  EXPECT_EQ(YH, original);
}

TEST(OdeRoutines, InterpolationEvaluatesTheNordsieckPolynomial) {
  // y(T + r*H) = 1 + 2r + 3r^2 + 4r^3 held as YH(1,j+1) = H^j/j! y^(j)(T).
  int32_t N = 1, NQ = 3;
  float H = 0.5f, T = 2.0f;
  std::vector<float> YH = {1, 2, 3, 4};
  float Y = 0.0f;
  struct Case {
    float tout;
    int32_t K;
    float expected;
  };
  const Case cases[] = {
      {2.0f, 0, 1.0f},                                  // at T: the first column
      {2.25f, 0, 1.0f + 1.0f + 0.75f + 0.5f},           // r = 1/2
      {1.5f, 0, 1.0f - 2.0f + 3.0f - 4.0f},             // r = -1, one step back
      {2.25f, 1, (2.0f + 3.0f + 3.0f) / 0.5f},          // dy/dt = (2 + 6r + 12r^2)/H
      {2.25f, 2, (6.0f + 12.0f) / 0.25f},               // d2y/dt2 = (6 + 24r)/H^2
  };
  for (const Case& c : cases) {
    float TOUT = c.tout;
    SDNTP(H, c.K, N, NQ, T, TOUT, YH.data(), &Y);
    EXPECT_FLOAT_EQ(Y, c.expected) << "TOUT " << c.tout << " K " << c.K;
  }
}

TEST(OdeRoutines, RescalingLimitsTheRatioAndScalesTheColumns) {
  struct Case {
    float H, RH, RMAX, HMAX, expectedRH;
  };
  const Case cases[] = {
      {0.5f, 4.0f, 10.0f, 1.0f, 2.0f},     // HMAX caps the new step
      {0.5f, 4.0f, 3.0f, 100.0f, 3.0f},    // RMAX caps the growth
      {2.0f, 4.0f, 3.0f, 100.0f, 3.0f},    // the same for H >= 1
      {2.0f, 4.0f, 10.0f, 5.0f, 2.5f},
      {-0.5f, 4.0f, 10.0f, 1.0f, 2.0f},    // backwards: magnitudes are limited
      {0.5f, 0.25f, 10.0f, 1.0f, 0.25f},   // a reduction passes unchanged
  };
  for (const Case& c : cases) {
    int32_t N = 1, NQ = 2;
    float H = c.H, RH = c.RH, RMAX = c.RMAX, HMAX = c.HMAX, RC = 1.0f;
    std::vector<float> YH = {1.0f, 1.0f, 1.0f};
    SDSCL(HMAX, N, NQ, RMAX, H, RC, RH, YH.data());
    EXPECT_FLOAT_EQ(RH, c.expectedRH) << "H " << c.H << " RH " << c.RH;
    EXPECT_FLOAT_EQ(H, c.H * c.expectedRH);
    EXPECT_FLOAT_EQ(RC, c.expectedRH);
    EXPECT_EQ(YH[0], 1.0f);
    EXPECT_FLOAT_EQ(YH[1], c.expectedRH);
    EXPECT_FLOAT_EQ(YH[2], c.expectedRH * c.expectedRH);
  }
}

float firstComponent(int32_t&, float&, float* Y, int32_t&, void*) { return Y[0]; }

TEST(OdeRoutines, RootFinderLocatesTheZeroOfTheInterpolant) {
  // y(t) = t^2 - 1/2 around T = 1 with H = 1: YH = (y, H y', H^2 y''/2) = (0.5, 2, 1).
  int32_t N = 1, NQ = 2, IROOT = 1;
  float H = 1.0f, T = 1.0f, UROUND = 1.19e-7f, AE = 1.18e-38f, RE = UROUND;
  std::vector<float> YH = {0.5f, 2.0f, 1.0f};
  float B = 1.0f, C = 0.0f, FB = 0.5f, FC = -0.5f, Y = 0.0f;
  SDZRO(AE, firstComponent, H, N, NQ, IROOT, RE, T, YH.data(), UROUND, B, C, FB, FC, &Y, nullptr);
  EXPECT_NEAR(B, std::sqrt(0.5f), 8.0f * UROUND);
  EXPECT_LE(std::fabs(FB), 4.0f * UROUND);
}

// A stiff linear heat-conduction chain y' = K*(y(i-1) - 2y(i) + y(i+1)), started on its
// slowest eigenvector, so that y(t) = y(0)*exp(LAMBDA*t).
constexpr int32_t kCells = 10;
constexpr float kConductance = 100.0f;
float slowestEigenvalue() {
  const double s = std::sin(std::numbers::pi / (2.0 * (kCells + 1)));
  return static_cast<float>(-4.0 * static_cast<double>(kConductance) * s * s);
}
std::vector<float> slowestMode() {
  std::vector<float> y(kCells);
  for (int32_t i = 0; i < kCells; ++i) {
    y[static_cast<size_t>(i)] = static_cast<float>(std::sin(std::numbers::pi * (i + 1) / (kCells + 1)));
  }
  return y;
}

void heat(int32_t& N, float&, float* Y, float* YDOT, void*) {
  for (int32_t i = 0; i < N; ++i) {
    const float left = i > 0 ? Y[i - 1] : 0.0f;
    const float right = i + 1 < N ? Y[i + 1] : 0.0f;
    YDOT[i] = kConductance * (left - 2.0f * Y[i] + right);
  }
}
// Twice the heat flow, for the implicit form 2*dY/dT = 2*F.
void doubleHeat(int32_t& N, float& T, float* Y, float* YDOT, void*) {
  heat(N, T, Y, YDOT, nullptr);
  for (int32_t i = 0; i < N; ++i) YDOT[i] = 2.0f * YDOT[i];
}

// Every element a user routine owns is set: the integrator leaves the last LU factors there.
// Dense storage has MATDIM = N; band storage (ML = MU = 1) is passed from its row ML+1, and
// element (i,j) lies at row i - j + MU + 1 of that part.
void clearMatrix(int32_t N, float* M, int32_t MATDIM, int32_t ML, int32_t MU) {
  const bool banded = MATDIM != N;
  const int32_t rows = banded ? ML + MU + 1 : N;
  for (int32_t j = 0; j < N; ++j) {
    for (int32_t i = 0; i < rows; ++i) M[i + j * MATDIM] = 0.0f;
  }
}

void heatJacobian(int32_t& N, float&, float*, float* DFDY, int32_t& MATDIM, int32_t& ML, int32_t& MU, void*) {
  const bool banded = MATDIM != N;
  clearMatrix(N, DFDY, MATDIM, ML, MU);
  for (int32_t j = 1; j <= N; ++j) {
    for (int32_t i = std::max(1, j - 1); i <= std::min(N, j + 1); ++i) {
      const float value = (i == j) ? -2.0f * kConductance : kConductance;
      // Dense element (i,j); band element at row i - j + MU + 1 of the band part.
      const int32_t row = banded ? i - j + 2 : i;
      DFDY[(row - 1) + (j - 1) * MATDIM] = value;
    }
  }
}

// A = 2*I in the storage each option uses.
void twiceIdentity(int32_t& N, float&, float*, float* A, int32_t& MATDIM, int32_t& ML, int32_t& MU, int32_t&, void*) {
  const bool banded = MATDIM != N;
  clearMatrix(N, A, MATDIM, ML, MU);
  for (int32_t j = 1; j <= N; ++j) {
    if (banded) {
      A[(MU + 1 - 1) + (j - 1) * MATDIM] = 2.0f;
    } else if (MATDIM == N) {
      A[(j - 1) + (j - 1) * MATDIM] = 2.0f;
    }
  }
}
void twiceDiagonal(int32_t& N, float&, float*, float* A, int32_t&, int32_t&, int32_t&, int32_t&, void*) {
  for (int32_t i = 0; i < N; ++i) A[i] = 2.0f;
}

struct Eqdif3Run {
  int32_t N = kCells;
  float T = 0.0f;
  std::vector<float> Y = slowestMode();
  std::vector<float> WORK = std::vector<float>(4000, 0.0f);
  std::vector<int32_t> IWORK = std::vector<int32_t>(100, 0);
  int32_t NSTATE = 1, NTASK = 1, NROOT = 0, IERROR = 1, MINT = 2, MITER = 2, IMPL = 0, ML = 1, MU = 1;
  int32_t MXORD = 5, LENW = 4000, LENIW = 100, NDE = kCells, MXSTEP = 1000;
  float EPS = 1.0e-5f, EWT = 0.0f, HMAX = 10.0f;
  OdeRhs F = heat;
  OdeMassMatrix FA = nullptr;
  CapturedConsole captured;
  NumericalMessages messages{captured.console()};
  OdeCaller caller{nullptr, messages};

  void call(float TOUT) {
    EQDIF3(N, T, Y.data(), F, NSTATE, TOUT, NTASK, NROOT, EPS, &EWT, IERROR, MINT, MITER, IMPL, ML, MU, MXORD, HMAX,
           WORK.data(), LENW, IWORK.data(), LENIW, heatJacobian, FA, NDE, MXSTEP, nullptr, nullptr, caller);
  }
};

TEST(OdeRoutines, AllMatrixOptionsAgreeOnAStiffLinearProblem) {
  struct Option {
    int32_t MINT, MITER, IMPL;
  };
  const Option options[] = {{1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 4, 0}, {2, 5, 0}, {3, 1, 0},
                            {3, 5, 0}, {2, 2, 1}, {2, 5, 1}, {2, 2, 2}, {3, 4, 0}};
  const float TOUT = 0.3f;
  const float decayFactor = std::exp(slowestEigenvalue() * TOUT);
  const std::vector<float> start = slowestMode();
  for (const Option& o : options) {
    Eqdif3Run run;
    run.MINT = o.MINT;
    run.MITER = o.MITER;
    run.IMPL = o.IMPL;
    if (o.IMPL != 0) {
      run.F = doubleHeat;
      run.FA = o.IMPL == 1 ? twiceIdentity : twiceDiagonal;
    }
    run.call(TOUT);
    ASSERT_EQ(run.NSTATE, 2) << "MINT " << o.MINT << " MITER " << o.MITER << " IMPL " << o.IMPL;
    EXPECT_EQ(run.T, TOUT);
    for (int32_t i = 0; i < kCells; ++i) {
      const float exact = start[static_cast<size_t>(i)] * decayFactor;
      EXPECT_NEAR(run.Y[static_cast<size_t>(i)], exact, 3.0e-4f)
          << "MINT " << o.MINT << " MITER " << o.MITER << " IMPL " << o.IMPL << " cell " << i;
    }
    if (o.MITER != 0) {
      EXPECT_GT(run.IWORK[4], 0) << "Jacobians";
    }
  }
}

TEST(OdeRoutines, OneStepModeReturnsAfterEveryStep) {
  Eqdif3Run run;
  run.NTASK = 2;
  int32_t calls = 0;
  while (run.T < 0.3f && calls < 1000) {
    run.call(0.3f);
    ASSERT_EQ(run.NSTATE, 2);
    ++calls;
    EXPECT_EQ(run.IWORK[2], calls);  // IWORK(3): one step per call
    EXPECT_EQ(run.Y[0], run.WORK[204]);  // Y at the step: YH(1,1)
  }
  EXPECT_GE(run.T, 0.3f);
  EXPECT_GT(calls, 5);
}

void oscillator(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = Y[1];
  YDOT[1] = -Y[0];
}

TEST(OdeRoutines, RootsOfGAreReportedInTurnBeforeTout) {
  ode_test::QdiffRun run(2, {1.0f, 0.0f});
  run.NROOT = 1;
  run.EPS = 1.0e-6f;
  run.EWT = 1.0f;
  const float halfPi = std::numbers::pi_v<float> / 2.0f;
  for (float root : {halfPi, 3.0f * halfPi}) {
    ASSERT_EQ(run.advance(oscillator, 5.0f, firstComponent), 5) << "root " << root;
    EXPECT_NEAR(run.T, root, 1.0e-4f);
    EXPECT_NEAR(run.Y[0], 0.0f, 1.0e-4f);
    EXPECT_EQ(run.iwork(6), 1);
  }
  EXPECT_EQ(run.advance(oscillator, 5.0f, firstComponent), 2);
  EXPECT_EQ(run.T, 5.0f);
  EXPECT_NEAR(run.Y[0], std::cos(5.0f), 1.0e-4f);
}

}  // namespace

namespace {

// Van der Pol's equation with a moderate parameter: stiff on the slow branches, not stiff
// in the jumps.
constexpr float kModerateMu = 5.0f;
void moderateVanDerPol(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = Y[1];
  YDOT[1] = kModerateMu * (1.0f - Y[0] * Y[0]) * Y[1] - Y[0];
}
void moderateVanDerPolJacobian(int32_t&, float&, float* Y, float* DFDY, int32_t& MATDIM, int32_t&, int32_t&, void*) {
  DFDY[0] = 0.0f;
  DFDY[1] = -2.0f * kModerateMu * Y[0] * Y[1] - 1.0f;
  DFDY[MATDIM] = 1.0f;
  DFDY[MATDIM + 1] = kModerateMu * (1.0f - Y[0] * Y[0]);
}

struct SwitchCount {
  int32_t toBdf = 0, toAdams = 0;
};

// One step per call (NTASK 2) over three periods, counting the changes of IWORK(16).
SwitchCount countSwitches(int32_t miter) {
  int32_t N = 2, NSTATE = 1, NTASK = 2, NROOT = 0, IERROR = 3, MINT = 3, MITER = miter, IMPL = 0, ML = 0, MU = 0;
  int32_t MXORD = 12, LENW = 1000, LENIW = 100, NDE = 0, MXSTEP = 1000;
  float T = 0.0f, TOUT = 30.0f, EPS = 1.0e-5f, EWT = 1.0e-3f, HMAX = 1000.0f;
  std::vector<float> WORK(1000), Y = {2.0f, 0.0f};
  std::vector<int32_t> IWORK(100);
  SwitchCount count;
  int32_t method = 1;
  CapturedConsole captured;
  NumericalMessages messages(captured.console());
  OdeCaller caller{nullptr, messages};
  for (int32_t calls = 0; T < TOUT && calls < 5000; ++calls) {
    EQDIF3(N, T, Y.data(), moderateVanDerPol, NSTATE, TOUT, NTASK, NROOT, EPS, &EWT, IERROR, MINT, MITER, IMPL, ML,
           MU, MXORD, HMAX, WORK.data(), LENW, IWORK.data(), LENIW, moderateVanDerPolJacobian, nullptr, NDE, MXSTEP,
           nullptr, nullptr, caller);
    if (NSTATE != 2) break;
    if (IWORK[15] != method) {
      method = IWORK[15];
      ++(method == 2 ? count.toBdf : count.toAdams);
    }
  }
  EXPECT_GE(T, TOUT);
  return count;
}

TEST(OdeRoutines, MethodSwitchingBetweenAdamsAndBdf) {
  // With the user's Jacobian the norm bound is positive: the method follows the stiffness
  // back and forth.
  const SwitchCount user = countSwitches(1);
  EXPECT_GT(user.toBdf, 3);
  EXPECT_GE(user.toAdams, user.toBdf - 1);
  // With the finite-difference Jacobian the bound is the matrix norm divided by -EL(1,NQ)*H,
  // negative for a forward integration, so the non-stiff step estimate never wins: once
  // switched to BDF the integration stays there, as in the published algorithm.
  const SwitchCount differences = countSwitches(2);
  EXPECT_EQ(differences.toBdf, 1);
  EXPECT_EQ(differences.toAdams, 0);
}

}  // namespace

float lastPerturbedY = 0.0f;
void recordingDecay(int32_t&, float&, float* Y, float* YDOT, void*) {
  lastPerturbedY = Y[0];
  YDOT[0] = -Y[0];
}

TEST(OdeRoutines, JacobianIncrementTakesTheSignBitOfTheSlope) {
  // SIGN(DY, YH(J,3)) with a negative-zero second derivative term gives a negative increment.
  for (const float slope : {-0.0f, 0.0f}) {
    int32_t N = 1, NDE = 1, NQ = 2, MATDIM = 1, MITER = 2, IMPL = 0, ML = 0, MU = 0, ISWFLG = 0;
    int32_t NFE = 0, NJE = 0, JSTATE = 0;
    float H = 0.1f, T = 0.0f, UROUND = 1.19E-07f, BND = 0.0f;
    std::vector<float> EL(13 * 12, 1.0f);
    float Y[1] = {0.5f}, YWT[1] = {1.0f}, FAC[1] = {1.0e-3f}, SAVE1[1] = {0.0f}, SAVE2[1] = {-0.5f};
    float YH[3] = {0.5f, -0.05f, slope}, DFDY[1] = {0.0f}, A[1] = {0.0f};
    int32_t IPVT[1] = {0};
    bool IER = false;
    SDPST(EL.data(), recordingDecay, nullptr, H, IMPL, nullptr, MATDIM, MITER, ML, MU, N, NDE, NQ, SAVE2, T, nullptr,
          Y, YH, YWT, UROUND, NFE, NJE, A, DFDY, FAC, IER, IPVT, SAVE1, ISWFLG, BND, JSTATE, nullptr, nullptr, nullptr);
    EXPECT_EQ(lastPerturbedY < 0.5f, std::signbit(slope)) << "slope " << slope;
    EXPECT_EQ(Y[0], 0.5f) << "the perturbed component is restored";
  }
}

namespace {

// A sparse right-hand side of six rows; row I reads the components its formula names.
float sparseRow(int32_t I, const float* Y) {
  switch (I) {
    case 1: return -2.0f * Y[0] + Y[1];
    case 2: return Y[0] - 3.0f * Y[1] + 0.5f * Y[2] * Y[2];
    case 3: return -Y[2] + 4.0f * Y[5];
    case 4: return 2.0f * Y[3];
    case 5: return Y[3] - Y[4] * Y[4];
    default: return 0.25f * Y[1] - Y[5];
  }
}
void sparseRhs(int32_t& N, float&, float* Y, float* YDOT, void*) {
  for (int32_t I = 1; I <= N; ++I) YDOT[I - 1] = sparseRow(I, Y);
}
void sparseRows(int32_t&, float&, float* Y, int32_t NROW, const int32_t* ROWS, float* YDOT, void*) {
  for (int32_t n = 0; n < NROW; ++n) YDOT[ROWS[n] - 1] = sparseRow(ROWS[n], Y);
}
// The rows reading Y(1) .. Y(6).
constexpr int32_t kStart[7] = {1, 3, 6, 8, 10, 11, 13};
constexpr int32_t kRows[12] = {1, 2, 1, 2, 6, 2, 3, 4, 5, 5, 3, 6};
const OdeRhsStructure kSparseStructure{sparseRows, kStart, kRows};

// Everything SDPST leaves behind for the finite-difference Jacobian of sparseRhs at Y.
struct JacobianOutcome {
  std::vector<float> DFDY, FAC, SAVE1, Y;
  std::vector<int32_t> IPVT;
  float BND = 0.0f;
  int32_t NFE = 0, JSTATE = 0;
  bool IER = false;
};

JacobianOutcome differenceJacobian(std::vector<float> Y, std::vector<float> YWT,
                                   const OdeRhsStructure* structure) {
  int32_t N = 6, NDE = 6, NQ = 2, MATDIM = 6, MITER = 2, IMPL = 0, ML = 0, MU = 0, ISWFLG = 3, NJE = 0;
  float H = 0.05f, T = 0.0f, UROUND = 1.19E-07f;
  std::vector<float> EL(13 * 12, 1.0f), YH(6 * 3, 0.0f), SAVE2(6), A(36);
  for (int32_t I = 0; I < N; ++I) {
    YH[I] = Y[I];
    YH[2 * 6 + I] = I % 2 == 0 ? -0.0f : 1.0e-3f;  // the slopes give the increments their signs
  }
  sparseRhs(N, T, Y.data(), SAVE2.data(), nullptr);
  JacobianOutcome out;
  out.DFDY.assign(36, 0.0f);
  out.FAC.assign(6, 1.0e-3f);
  out.SAVE1.assign(6, 0.0f);
  out.IPVT.assign(6, 0);
  SDPST(EL.data(), sparseRhs, nullptr, H, IMPL, nullptr, MATDIM, MITER, ML, MU, N, NDE, NQ, SAVE2.data(), T, nullptr,
        Y.data(), YH.data(), YWT.data(), UROUND, out.NFE, NJE, A.data(), out.DFDY.data(), out.FAC.data(), out.IER,
        out.IPVT.data(), out.SAVE1.data(), ISWFLG, out.BND, out.JSTATE, nullptr, structure, nullptr);
  out.Y = Y;
  return out;
}

std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<uint32_t> bits;
  for (const float v : values) bits.push_back(std::bit_cast<uint32_t>(v));
  return bits;
}

}  // namespace

TEST(OdeRoutines, JacobianOfTheReadingRowsIsTheFullEvaluation) {
  // Every result of the finite-difference Jacobian is the full evaluation's: the factored
  // matrix, pivots, increments, norm bound, the last perturbed F in SAVE1 and the count of F
  // evaluations; also where an infinite F(Y) or a zero increment fills the matrix with NaN.
  struct Case {
    const char* what;
    std::vector<float> Y, YWT;
  };
  const std::vector<float> weights(6, 1.0e-4f);
  const Case cases[] = {
      {"regular", {0.3f, -0.2f, 0.7f, 0.05f, 1.5f, -0.0f}, weights},
      {"zero rows", {0.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f}, weights},
      {"infinite F(Y)", {0.3f, -0.2f, 0.7f, 3.0e38f, 1.5f, 0.4f}, weights},
      {"zero increment", {0.3f, -0.2f, 0.0f, 0.05f, 1.5f, 0.4f}, {1.0e-4f, 1.0e-4f, 0.0f, 1.0e-4f, 1.0e-4f, 1.0e-4f}},
  };
  for (const Case& c : cases) {
    const JacobianOutcome full = differenceJacobian(c.Y, c.YWT, nullptr);
    const JacobianOutcome structured = differenceJacobian(c.Y, c.YWT, &kSparseStructure);
    EXPECT_EQ(bitsOf(structured.DFDY), bitsOf(full.DFDY)) << c.what;
    EXPECT_EQ(structured.IPVT, full.IPVT) << c.what;
    EXPECT_EQ(bitsOf(structured.FAC), bitsOf(full.FAC)) << c.what;
    EXPECT_EQ(bitsOf(structured.SAVE1), bitsOf(full.SAVE1)) << c.what;
    EXPECT_EQ(bitsOf(structured.Y), bitsOf(c.Y)) << c.what;
    EXPECT_EQ(std::bit_cast<uint32_t>(structured.BND), std::bit_cast<uint32_t>(full.BND)) << c.what;
    EXPECT_EQ(structured.NFE, full.NFE) << c.what;
    EXPECT_EQ(structured.IER, full.IER) << c.what;
    EXPECT_EQ(structured.JSTATE, full.JSTATE) << c.what;
  }
  EXPECT_TRUE(std::isnan(differenceJacobian(cases[2].Y, cases[2].YWT, &kSparseStructure).BND));
}

// The integrator's input checks, messages and returned states, through QDIFF as the program
// calls it. Every message is read from the run's console; a fatal one abandons the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/linpack.h"
#include "tests/numerics/ode_support.h"

namespace {
using ode_test::QdiffRun;

constexpr float kUround = 1.19e-7f;

// y1' = -y1, y2' = y1: exact solution exp(-t), 1 - exp(-t). Counts the calls and the
// largest T seen.
int32_t decayCalls = 0;
float decayLatestT = 0.0f;
void decay(int32_t&, float& T, float* Y, float* YDOT, void*) {
  ++decayCalls;
  decayLatestT = std::max(decayLatestT, T);
  YDOT[0] = -Y[0];
  YDOT[1] = Y[0];
}

// y1' = -y1, y2' = 0 (y2 stays at its start value).
void decayWithIdleComponent(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = -Y[0];
  YDOT[1] = 0.0f;
}

void oscillator(int32_t&, float&, float* Y, float* YDOT, void*) {
  YDOT[0] = Y[1];
  YDOT[1] = -Y[0];
}

// The 84-equation system the program integrates is stood in for by 84 independent decays.
void decay84(int32_t& N, float&, float* Y, float* YDOT, void*) {
  for (int32_t i = 0; i < N; ++i) YDOT[i] = -Y[i];
}

// Splits a message text into the console lines free-form output shows it on.
std::vector<std::string> shownText(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += 79) lines.push_back(text.substr(at, 79));
  return lines;
}

// The lines a message shows: its length and number, then its text.
std::vector<std::string> messageLines(const std::string& numbers, const std::string& text) {
  std::vector<std::string> lines{numbers};
  for (const std::string& line : shownText(text)) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "[" + line + "]\n";
  return text;
}

TEST(OdeMessages, FirstCallWithTEqualToToutDoesNothing) {
  QdiffRun run(2, {0.25f, 0.75f});
  run.T = 3.0f;
  decayCalls = 0;
  EXPECT_EQ(run.advance(decay, 3.0f), 1);
  EXPECT_EQ(run.T, 3.0f);
  EXPECT_EQ(run.Y, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(decayCalls, 0);
  for (int32_t i : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(run.iwork(i), 0) << "IWORK(" << i << ")";
  for (int32_t i : {1, 2, 3}) EXPECT_EQ(run.work(i), 0.0f) << "WORK(" << i << ")";
  EXPECT_EQ(run.work(166), 3.0f);
  EXPECT_EQ(run.work(205), 0.25f);  // YH(:,1) = Y
  EXPECT_EQ(run.work(206), 0.75f);
}

TEST(OdeMessages, ZeroEpsIsRaisedWithMessage4AndTheCallCanBeRepeated) {
  QdiffRun run(2, {0.6f, 0.8f});
  run.T = 1.0f;
  run.EPS = 0.0f;
  const OdeRhs F = decayWithIdleComponent;  // |Y| only falls, so the raised EPS stays attainable
  run.EWT = 1.0f;  // weights max(1, |y|) = 1
  std::vector<std::string> lines;
  EXPECT_EQ(run.advance(F, 1.1f), 4);
  lines = run.takeLines();
  std::vector<float> scaled{0.6f, 0.8f};
  const float SUM = SNRM2(2, scaled.data(), 1) / std::sqrt(2.0f);
  EXPECT_EQ(run.EPS, SUM * kUround * (1.0f + 10.0f * kUround));
  EXPECT_EQ(run.T, 1.0f);
  EXPECT_EQ(run.Y, (std::vector<float>{0.6f, 0.8f}));
  const std::string text =
      "EQDIF34REC At T,   .10000000E+01, the requested accuracy, EPS, was not obtainable with the machine "
      "precision.  EPS has been increased to   .84145800E-07";
  EXPECT_EQ(lines, messageLines("        152           4", text)) << joined(lines);

  // With the raised EPS the integration goes on from where it stopped.
  EXPECT_EQ(run.advance(F, 1.1f), 2);
  EXPECT_EQ(run.T, 1.1f);
  EXPECT_NEAR(run.Y[0], 0.6f * std::exp(-0.1f), 1.0e-5f);
  EXPECT_EQ(run.Y[1], 0.8f);
}

TEST(OdeMessages, ProgramSizedWorkArraysAreAcceptedAtTheirRequiredLengths) {
  QdiffRun run(84, std::vector<float>(84, 1.0f));
  run.LENW = 8688;
  run.LENIW = 105;
  EXPECT_EQ(run.advance(decay84, 0.5f), 2);
  EXPECT_NEAR(run.Y[83], std::exp(-0.5f), 1.0e-3f);
}

TEST(OdeMessages, StepBudgetWarningAfter1001StepsOfOneCall) {
  QdiffRun run(2, {1.0f, 0.0f});
  run.EPS = 1.0e-7f;
  run.EWT = 1.0f;
  std::vector<std::string> lines;
  EXPECT_EQ(run.advance(oscillator, 1000.0f), 3);
  lines = run.takeLines();
  EXPECT_EQ(run.iwork(3), 1001);
  // T and Y are those of the last step.
  EXPECT_EQ(run.T, run.work(166));
  EXPECT_EQ(run.Y[0], run.work(205));
  EXPECT_EQ(run.Y[1], run.work(206));
  EXPECT_NEAR(run.Y[0], std::cos(run.T), 1.0e-3f);
  ASSERT_EQ(lines.size(), 3u) << joined(lines);
  const std::string TFIELD = lines[1].substr(16, 16);
  EXPECT_NEAR(std::stof(TFIELD), run.T, 1.0e-6f * run.T) << TFIELD;
  EXPECT_EQ(lines, messageLines("        103           3",
                                "EQDIF33WRN At T," + TFIELD +
                                    ",     1000 steps have been taken without reaching TOUT,   .10000000E+04"))
      << joined(lines);

  // The call may be repeated: the budget counts the steps of each call.
  EXPECT_EQ(run.advance(oscillator, 1000.0f), 3);
  EXPECT_EQ(run.iwork(3), 2002);
}

TEST(OdeMessages, NegativeMstateStopsExactlyAtTout) {
  QdiffRun run(2, {1.0f, 0.0f});
  run.MSTATE = -1;
  decayLatestT = 0.0f;
  for (float tout : {0.7f, 1.3f}) {
    EXPECT_EQ(run.advance(decay, tout), -2);
    EXPECT_EQ(run.T, tout);
    EXPECT_NEAR(run.Y[0], std::exp(-tout), 1.0e-3f * std::exp(-tout));
    EXPECT_LE(decayLatestT, tout);  // F is never evaluated beyond TOUT
  }
  // TOUT moved back behind T: warning 2 and the solution interpolated back to it.
  std::vector<std::string> lines;
  float back = 0.5f;
  EXPECT_EQ(run.advance(decay, back), -2);
  lines = run.takeLines();
  EXPECT_EQ(run.T, 0.5f);
  EXPECT_NEAR(run.Y[0], std::exp(-0.5f), 1.0e-3f);
  EXPECT_EQ(lines, messageLines("        124           2",
                                "EQDIF32WRN With NTASK=3 on input, T,   .13000000E+01, was beyond TOUT,   "
                                ".50000000E+00.  Solution obtained by interpolation."))
      << joined(lines);
}

TEST(OdeMessages, ProgramCallIntegratesPastToutAndInterpolatesBack) {
  QdiffRun run(2, {1.0f, 0.0f});
  decayLatestT = 0.0f;
  EXPECT_EQ(run.advance(decay, 0.7f), 2);
  EXPECT_EQ(run.T, 0.7f);
  EXPECT_GT(run.work(166), 0.7f);  // the integrator's own T lies beyond TOUT
  EXPECT_GT(decayLatestT, 0.7f);
  EXPECT_NEAR(run.Y[0], std::exp(-0.7f), 1.0e-3f * std::exp(-0.7f));
}

TEST(OdeMessages, ZeroEwtGivesRelativeWeightsThatAreNeverZero) {
  QdiffRun run(2, {1.0f, 0.0f});
  run.EWT = 0.0f;
  run.EPS = 1.0e-5f;
  for (float tout : {1.0f, 2.0f, 4.0f}) {
    run.MSTATE = 1;
    ASSERT_EQ(run.advance(decayWithIdleComponent, tout), 2);
    EXPECT_NEAR(run.Y[0], std::exp(-tout), 2.0e-4f * std::exp(-tout)) << "t = " << tout;
    EXPECT_EQ(run.Y[1], 0.0f);
    // YWT for MINT 3 and N = 2 lies after YH (13 columns) and the 2x2 matrix.
    const int32_t IYWT = 205 + 2 * 13 + 2 * 2;
    EXPECT_EQ(run.work(IYWT + 1), kUround) << "t = " << tout;
    EXPECT_GT(run.work(IYWT), 0.0f);
  }
  // Relative control of a component that starts at zero: the chain's daughter.
  QdiffRun chain(2, {1.0f, 0.0f});
  chain.EWT = 0.0f;
  chain.EPS = 1.0e-5f;
  for (float tout : {0.001f, 0.1f, 1.0f}) {
    chain.MSTATE = 1;
    ASSERT_EQ(chain.advance(decay, tout), 2);
    const float daughter = -std::expm1(-tout);
    EXPECT_NEAR(chain.Y[1], daughter, 2.0e-4f * daughter) << "t = " << tout;
  }
}

// Asks the integrator to stop (N = 0) once T passes 0.5.
void decayStoppingAtHalf(int32_t& N, float& T, float* Y, float* YDOT, void*) {
  if (T > 0.5f) {
    N = 0;
    return;
  }
  YDOT[0] = -Y[0];
  YDOT[1] = Y[0];
}

TEST(OdeMessages, RightHandSideSettingNToZeroStopsWithState6) {
  QdiffRun run(2, {1.0f, 0.0f});
  EXPECT_EQ(run.advance(decayStoppingAtHalf, 2.0f), 6);
  EXPECT_EQ(run.N, 2);
  // T and Y are those at the start of the step that was abandoned.
  EXPECT_LE(run.T, 0.5f);
  EXPECT_GT(run.T, 0.0f);
  EXPECT_EQ(run.T, run.work(166));
  EXPECT_NEAR(run.Y[0], std::exp(-run.T), 1.0e-3f);
}

// Fatal messages: the message, the stop line, and the call abandoned with the fatal state.
TEST(OdeMessages, FatalInputChecksShowTheirMessageAndAbandonTheCall) {
  struct Case {
    const char* name;
    const char* numbers;
    const char* text;
  };
  const Case cases[] = {
      {"negative-eps", "         60           6", "EQDIF36FE Illegal input.  EPS,  -.10000000E-02, is negative."},
      {"bad-mint", "         81          21",
       "EQDIF1FE Illegal input.  Improper value for the integration method flag,       4 "},
      {"bad-mstate", "         81           9",
       "EQDIF39FE Illegal input.  Improper value for NSTATE(MSTATE), MINT, MITER or IMPL."},
      {"short-work", "        162           8",
       "EQDIF38FE Illegal input.  Insufficient storage allocated for the WORK array.  Based on the value of the "
       "input parameters involved, the required storage is    8688"},
      {"short-iwork", "        164          10",
       "EQDIF310FE Illegal input.  Insufficient storage allocated for the IWORK array.  Based on the value of "
       "the input parameters involved, the required storage is     105"},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    const bool large = name == "short-work" || name == "short-iwork";
    QdiffRun run(large ? 84 : 2, large ? std::vector<float>(84, 1.0f) : std::vector<float>{1.0f, 0.0f});
    if (name == "negative-eps") run.EPS = -0.001f;
    if (name == "bad-mint") run.MINT = 4;
    if (name == "bad-mstate") run.MSTATE = 11;
    if (name == "short-work") run.LENW = 8687;
    if (name == "short-iwork") run.LENIW = 104;
    const std::vector<float> before = run.Y;
    EXPECT_EQ(run.advance(large ? decay84 : decay, 1.0f), kOdeFatalState) << c.name;
    EXPECT_TRUE(run.messages.fatal()) << c.name;
    EXPECT_EQ(run.T, 0.0f) << c.name;
    EXPECT_EQ(run.Y, before) << c.name;
    std::vector<std::string> expected = messageLines(c.numbers, c.text);
    expected.push_back("Stop - Program terminated.");
    const std::vector<std::string> lines = run.takeLines();
    EXPECT_EQ(lines, expected) << c.name << "\n" << joined(lines);
  }
}

}  // namespace

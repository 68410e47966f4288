/*
 * Checks the right-hand side of the rate equations, which describes an ion by 63 joint 1s, 2s and
 * 2p configurations followed by separate occupation distributions for 3s, 3p and 3d. Rate
 * constants and mean populations are first bound into a RateEquations, then rateRhs or rateRhsRows
 * evaluates derivatives from it, so each change of rates or means needs a new bind. One group of
 * tests compares random cases bit for bit with a direct evaluation, checks which rows read which
 * population and checks that probability is conserved. The others use small hand-built states
 * whose derivatives can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kinetics/rate_equations.h"
#include "kinetics/state_space.h"

namespace {

// Every field of RateConstants that rateRhs reads.
constexpr float RateConstants::*kRateFields[] = {
    &RateConstants::cap1s,   &RateConstants::cap2s,   &RateConstants::cap2p,   &RateConstants::cap3s,
    &RateConstants::cap3p,   &RateConstants::cap3d,   &RateConstants::ion1s,   &RateConstants::ion2s,
    &RateConstants::ion2p,   &RateConstants::ion3s,   &RateConstants::ion3p,   &RateConstants::ion3d,
    &RateConstants::exc1s2s, &RateConstants::exc1s2p, &RateConstants::exc1s3s, &RateConstants::exc1s3p,
    &RateConstants::exc1s3d, &RateConstants::exc2s3s, &RateConstants::exc2s3p, &RateConstants::exc2s3d,
    &RateConstants::exc2p3s, &RateConstants::exc2p3p, &RateConstants::exc2p3d, &RateConstants::exc2s2p,
    &RateConstants::exc3s3p, &RateConstants::exc3p3d, &RateConstants::rad2p1s, &RateConstants::dex3s2p,
    &RateConstants::dex3p1s, &RateConstants::dex3p2s, &RateConstants::dex3d2p, &RateConstants::augKLL,
    &RateConstants::augKLM,  &RateConstants::augLMM,
};

float f(int32_t n) { return static_cast<float>(n); }

// The rate equations evaluated as written, on every call: mean-field rates, then each
// configuration with its sources found through the configuration table.
PopulationVector referenceRhs(const RateConstants& r, const MeanPopulations& y, const PopulationVector& Y) {
  // The l values are loss rates per electron of a subshell and the g values gain rates per
  // vacancy. Excitation into n = 3 is weighted by the mean vacancies there: y3s = 0.5 leaves 1.5 *
  // exc1s3s.
  const float l1s = (2 - y.y3s) * r.exc1s3s + (6 - y.y3p) * r.exc1s3p + (10 - y.y3d) * r.exc1s3d + r.ion1s;
  const float l2s = (2 - y.y3s) * r.exc2s3s + (6 - y.y3p) * r.exc2s3p + (10 - y.y3d) * r.exc2s3d + r.ion2s;
  const float l2p = (2 - y.y3s) * r.exc2p3s + (6 - y.y3p) * r.exc2p3p + (10 - y.y3d) * r.exc2p3d + r.ion2p;
  // The 3p term uses dex3p1s alone because scaleRateConstants has already added exc1s3p to it;
  // another exc1s3p term would count that process twice.
  const float g1s = y.y3p * r.dex3p1s + y.y3s * r.exc1s3s + y.y3d * r.exc1s3d + r.cap1s;
  const float g2s = y.y3p * r.dex3p2s + y.y3s * r.exc2s3s + y.y3d * r.exc2s3d + r.cap2s + r.augLMM * y.pairs3;
  const float g2p = y.y3s * r.dex3s2p + y.y3d * r.dex3d2p + y.y3p * r.exc2p3p + r.cap2p + r.augLMM * y.pairs3;
  // The last term is KLM, which removes an n = 3 electron and needs both an n = 2 electron and a
  // 1s vacancy.
  const float l3s = (6 - y.y3p) * r.exc3s3p + (6 - y.y2p) * r.dex3s2p + (2 - y.y2s) * r.exc2s3s +
                    (2 - y.y1s) * r.exc1s3s + r.ion3s + y.y2 * (2 - y.y1s) * r.augKLM;
  const float l3p = (2 - y.y2s) * r.dex3p2s + (2 - y.y1s) * r.dex3p1s + (6 - y.y2p) * r.exc2p3p + r.ion3p +
                    (2 - y.y3s) * r.exc3s3p + (10 - y.y3d) * r.exc3p3d + y.y2 * (2 - y.y1s) * r.augKLM;
  const float l3d = (6 - y.y2p) * r.dex3d2p + (2 - y.y2s) * r.exc2s3d + (6 - y.y3p) * r.exc3p3d +
                    (2 - y.y1s) * r.exc1s3d + r.ion3d + y.y2 * (2 - y.y1s) * r.augKLM;
  const float g3s = y.y2p * r.exc2p3s + y.y2s * r.exc2s3s + y.y1s * r.exc1s3s + y.y3p * r.exc3s3p + r.cap3s;
  const float g3p = y.y2p * r.exc2p3p + y.y2s * r.exc2s3p + y.y1s * r.exc1s3p + y.y3s * r.exc3s3p +
                    y.y3d * r.exc3p3d + r.cap3p;
  const float g3d = y.y2p * r.exc2p3d + y.y2s * r.exc2s3d + y.y1s * r.exc1s3d + y.y3p * r.exc3p3d + r.cap3d;
  // Mean number of n = 2 vacancies times the LMM constant; with n = 2 full it is zero and the
  // Auger part of the n = 3 blocks drops out.
  const float F = (8 - y.y2) * r.augLMM;
  const float y3 = y.y3;

  PopulationVector YDOT{};
  for (int32_t k = 1; k <= kConfigurations; ++k) {
    // The decoding has to run in this order, since each call needs the occupations found before
    // it.
    const int32_t p = configN2p(k);
    const int32_t s = configN2s(k, p);
    const int32_t q = configN1s(k, p, s);
    // D is the total rate of leaving the configuration. Transfers between two subshells count both
    // directions: with q = 2 and s = 1, the exc1s2s factor is 2 * 1 + 1 * 0 = 2. The three KLL
    // terms add up to n * (n - 1) for n = p + s, so p = 2 and s = 1 give 2 + 4 + 0 = 6.
    const float D = f(6 - p) * g2p + f(2 - s) * g2s + f(2 - q) * g1s + f(p) * l2p + f(s) * l2s + f(q) * l1s +
                    f(q * (2 - s) + s * (2 - q)) * r.exc1s2s + f(2 - q) * f(p) * r.rad2p1s +
                    f(q * (6 - p) + p * (2 - q)) * r.exc1s2p + f(s * (6 - p) + p * (2 - s)) * r.exc2s2p +
                    f(2 - q) * (f(p) * f(p - 1) * r.augKLL + f(2) * f(p) * f(s) * r.augKLL +
                                f(s) * f(s - 1) * r.augKLL + f(p + s) * y3 * r.augKLM);
    float dY = -D * Y[k - 1];
    // Adds what arrives from one source configuration. Sources with an impossible occupation are
    // skipped before the table lookup; p = 0, for example, has no source with p - 1.
    const auto inflow = [&](int32_t sq, int32_t ss, int32_t sp, float coefficient) {
      if (sq < 0 || sq > 2 || ss < 0 || ss > 2 || sp < 0 || sp > 6) return;
      dY += Y[configPosition(100 * sp + 10 * ss + sq) - 1] * coefficient;
    };
    // Coefficients are written in the occupations of the destination but count those of the
    // source: a source with p - 1 electrons has 6 - (p - 1) = 7 - p vacancies.
    inflow(q, s, p - 1, f(7 - p) * g2p);
    inflow(q + 1, s, p - 1, f(7 - p) * f(q + 1) * r.exc1s2p);
    inflow(q, s + 1, p - 1, f(7 - p) * f(s + 1) * r.exc2s2p);
    inflow(q, s - 1, p, f(3 - s) * g2s);
    inflow(q + 1, s - 1, p, f(3 - s) * f(q + 1) * r.exc1s2s);
    inflow(q, s - 1, p + 1, f(3 - s) * f(p + 1) * r.exc2s2p);
    inflow(q - 1, s, p, f(3 - q) * g1s);
    inflow(q - 1, s, p + 1, f(3 - q) * f(p + 1) * (r.rad2p1s + r.exc1s2p));
    inflow(q - 1, s + 1, p, f(3 - q) * f(s + 1) * r.exc1s2s);
    inflow(q, s, p + 1, f(p + 1) * l2p);
    inflow(q, s + 1, p, f(s + 1) * l2s);
    inflow(q + 1, s, p, f(q + 1) * l1s);
    // KLL fills one 1s vacancy and removes two n = 2 electrons. For p = 4 the source holds six 2p
    // electrons and contributes 6 * 5 = 30 ordered pairs.
    inflow(q - 1, s, p + 2, f(3 - q) * f(p + 2) * f(p + 1) * r.augKLL);
    inflow(q - 1, s + 1, p + 1, f(2) * f(3 - q) * f(p + 1) * f(s + 1) * r.augKLL);
    // Only s = 0 passes the range check, so the source has two 2s electrons and the pair count s *
    // (s - 1) is the constant 2.
    inflow(q - 1, s + 2, p, f(2) * f(3 - q) * r.augKLL);
    inflow(q - 1, s, p + 1, f(3 - q) * f(p + 1) * y3 * r.augKLM);
    inflow(q - 1, s + 1, p, f(3 - q) * f(s + 1) * y3 * r.augKLM);
    YDOT[k - 1] = dY;
  }

  // One n = 3 subshell with capacity C, where position first + j holds the probability of j
  // electrons. Neighbouring states exchange probability through g per vacancy and l per electron.
  const auto shell = [&](int32_t first, int32_t C, float g, float l, float O) {
    const auto P = [&](int32_t j) { return Y[first + j - 1]; };
    for (int32_t j = 0; j <= C; ++j) {
      float dP = -(f(C - j) * g + f(j) * l) * P(j);
      if (j >= 1) dP += f(C - j + 1) * g * P(j - 1);
      if (j + 1 <= C) dP += f(j + 1) * l * P(j + 1);
      // LMM takes one electron from this subshell at j * O, with the partner from another one, or
      // two at j * (j - 1). Each loss reappears as a gain one or two states lower.
      float auger = -(f(j) * O + f(j) * f(j - 1)) * P(j);
      if (j + 1 <= C) auger += f(j + 1) * O * P(j + 1);
      if (j + 2 <= C) auger += f(j + 2) * f(j + 1) * P(j + 2);
      YDOT[first + j - 1] = dP + F * auger;
    }
  };
  // O is twice the mean number of electrons in the other two n = 3 subshells, which counts both
  // orders of a mixed pair.
  shell(kFirst3s, 2, g3s, l3s, 2 * (y.y3p + y.y3d));
  shell(kFirst3p, 6, g3p, l3p, 2 * (y.y3s + y.y3d));
  shell(kFirst3d, 10, g3d, l3d, 2 * (y.y3s + y.y3p));
  return YDOT;
}

// Random rate constants, mean populations within the subshell capacities and a random vector.
struct RandomCase {
  RateConstants rates;
  MeanPopulations mean;
  PopulationVector Y;
};

RandomCase randomCase(std::mt19937& engine) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  RandomCase c;
  for (const auto field : kRateFields) c.rates.*field = 1e-3f * unit(engine);
  MeanPopulations& m = c.mean;
  m.y1s = 2 * unit(engine);
  m.y2s = 2 * unit(engine);
  m.y2p = 6 * unit(engine);
  m.y3s = 2 * unit(engine);
  m.y3p = 6 * unit(engine);
  m.y3d = 10 * unit(engine);
  // The shell totals must agree with their subshells, because the equations read both.
  m.y2 = m.y2s + m.y2p;
  m.y3 = m.y3s + m.y3p + m.y3d;
  m.pairs3 = m.y3 * m.y3 * unit(engine);
  // The vector is not normalised. The equations are linear in Y once the means are bound, so the
  // comparisons and the conservation check hold regardless.
  for (float& y : c.Y) y = unit(engine);
  return c;
}

PopulationVector callRateRhs(RateEquations& equations, PopulationVector Y) {
  int32_t N = kEquations;
  float T = 0.0f;
  PopulationVector YDOT;
  YDOT.fill(std::numeric_limits<float>::quiet_NaN());  // every position must be assigned
  rateRhs(N, T, Y.data(), YDOT.data(), &equations);
  return YDOT;
}

// GoogleTest builds a new fixture for each test, so every test starts from the same seed and does
// not depend on which others ran.
class RateEquationsTest : public ::testing::Test {
 protected:
  std::mt19937 engine{2024};
  RateEquations equations;
};

TEST_F(RateEquationsTest, BitIdenticalToTheFormulasEvaluatedPerCall) {
  for (int32_t trial = 0; trial < 50; ++trial) {
    const RandomCase c = randomCase(engine);
    bindRateEquations(c.rates, c.mean, equations);
    // The comparison below is on bit patterns, so it also tells 0.0 from -0.0 and would report a
    // NaN left in an unassigned position.
    const PopulationVector YDOT = callRateRhs(equations, c.Y);
    const PopulationVector expected = referenceRhs(c.rates, c.mean, c.Y);
    for (int32_t k = 1; k <= kEquations; ++k)
      ASSERT_EQ(std::bit_cast<uint32_t>(YDOT[k - 1]), std::bit_cast<uint32_t>(expected[k - 1]))
          << "trial " << trial << ", position " << k << ": " << YDOT[k - 1] << " vs " << expected[k - 1];
  }
}

// The pattern of the reads: a changed population changes no row but those listed under it, and
// those rows, evaluated alone by rateRhsRows, get the bits of the full evaluation.
TEST_F(RateEquationsTest, OnlyTheRowsListedUnderAPopulationReadIt) {
  for (int32_t trial = 0; trial < 5; ++trial) {
    const RandomCase c = randomCase(engine);
    bindRateEquations(c.rates, c.mean, equations);
    const RateReaders& readers = equations.readers;
    // Offsets and row numbers count from 1. The rows of position J occupy entries start[J - 1] up
    // to but not including start[J]; offsets 1 and 4 would select the first three.
    ASSERT_EQ(readers.start[0], 1);
    const PopulationVector unperturbed = callRateRhs(equations, c.Y);
    for (int32_t J = 1; J <= kEquations; ++J) {
      const std::vector<int32_t> rows(readers.row.begin() + (readers.start[J - 1] - 1),
                                      readers.row.begin() + (readers.start[J] - 1));
      // Finding no neighbour that is greater or equal means the list is strictly ascending.
      EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) == rows.end())
          << "rows of position " << J << " ascend without repeats";
      EXPECT_TRUE(std::find(rows.begin(), rows.end(), J) != rows.end()) << "row " << J << " reads its own";
      PopulationVector Y = c.Y;
      Y[J - 1] += 0.5f;
      const PopulationVector full = callRateRhs(equations, Y);
      // Unlisted rows keep their values from before the change. Matching the full evaluation
      // everywhere therefore proves both that the listed rows are computed correctly and that no
      // other row reads position J.
      PopulationVector some = unperturbed;
      int32_t N = kEquations;
      float T = 0.0f;
      rateRhsRows(N, T, Y.data(), static_cast<int32_t>(rows.size()), rows.data(), some.data(), &equations);
      for (int32_t k = 1; k <= kEquations; ++k)
        ASSERT_EQ(std::bit_cast<uint32_t>(some[k - 1]), std::bit_cast<uint32_t>(full[k - 1]))
            << "trial " << trial << ", position " << J << " changed, row " << k;
    }
  }
}

// Every inflow is the loss term of its source, so each block conserves probability.
TEST_F(RateEquationsTest, EachBlockConservesProbability) {
  struct Block {
    int32_t first, last;
  };
  // 3 * 3 * 7 = 63 configurations, then 3, 7 and 11 occupation states, 84 positions in all.
  const Block blocks[] = {{1, 63}, {64, 66}, {67, 73}, {74, 84}};
  for (int32_t trial = 0; trial < 50; ++trial) {
    const RandomCase c = randomCase(engine);
    bindRateEquations(c.rates, c.mean, equations);
    const PopulationVector YDOT = callRateRhs(equations, c.Y);
    for (const Block& b : blocks) {
      double sum = 0.0, magnitude = 0.0;
      for (int32_t k = b.first; k <= b.last; ++k) {
        sum += static_cast<double>(YDOT[k - 1]);
        magnitude += std::fabs(static_cast<double>(YDOT[k - 1]));
      }
      // Measured against the summed magnitudes, because rounding in float leaves a small residue
      // even though the exact sum is zero.
      EXPECT_LE(std::fabs(sum), 1e-5 * magnitude) << "trial " << trial << ", block " << b.first;
    }
  }
}

TEST_F(RateEquationsTest, ZeroRatesGiveZeroDerivatives) {
  const RandomCase c = randomCase(engine);
  bindRateEquations(RateConstants{}, c.mean, equations);
  // EXPECT_EQ compares values, so a negative zero passes too.
  for (const float d : callRateRhs(equations, c.Y)) EXPECT_EQ(d, 0.0f);
}

TEST_F(RateEquationsTest, OnlyCaptureInto1sFillsTheKShell) {
  const float cap1s = 3e-4f;
  RateConstants rates;
  rates.cap1s = cap1s;
  PopulationVector Y{};
  Y[0] = 0.625f;  // bare
  Y[1] = 0.375f;  // 1s
  // Each n = 3 distribution puts all its probability on zero electrons. The means are computed
  // from this vector, so it must be complete before the call.
  Y[kFirst3s - 1] = Y[kFirst3p - 1] = Y[kFirst3d - 1] = 1.0f;
  MeanPopulations mean;
  computeMeanPopulations(Y, mean);
  bindRateEquations(rates, mean, equations);
  const PopulationVector YDOT = callRateRhs(equations, Y);
  // A bare ion has two 1s vacancies and so captures at twice cap1s. The three derivatives are
  // about -3.75e-4, 2.625e-4 and 1.125e-4, which sum to zero.
  EXPECT_EQ(YDOT[0], -(2.0f * cap1s) * Y[0]);
  EXPECT_EQ(YDOT[1], -cap1s * Y[1] + Y[0] * (2.0f * cap1s));
  EXPECT_EQ(YDOT[2], Y[1] * cap1s);
  for (int32_t k = 4; k <= kEquations; ++k) EXPECT_EQ(YDOT[k - 1], 0.0f) << "position " << k;
}

// KLL and KLM need a 1s vacancy: a full 1s shell never decays by Auger emission, while a 1s
// vacancy with an n = 2 electron (and n = 3 electrons present for KLM) does.
TEST_F(RateEquationsTest, FullKShellHasNoAugerLoss) {
  RateConstants rates;
  rates.augKLL = 2e-3f;
  rates.augKLM = 5e-4f;
  MeanPopulations mean;
  mean.y3s = 1.0f;
  // KLM is weighted by y3, so it has to be set along with y3s; computeMeanPopulations is not used
  // here.
  mean.y3 = 1.0f;
  bindRateEquations(rates, mean, equations);
  for (int32_t k = 1; k <= kConfigurations; ++k) {
    const int32_t n2p = configN2p(k);
    const int32_t n2s = configN2s(k, n2p);
    const int32_t n1s = configN1s(k, n2p, n2s);
    PopulationVector Y{};
    Y[k - 1] = 1.0f;
    // With all probability in one configuration nothing flows into it, so its derivative is the
    // negated loss alone.
    const float loss = -callRateRhs(equations, Y)[k - 1];
    if (n1s == 2 || n2s + n2p == 0)
      EXPECT_EQ(loss, 0.0f) << "position " << k;
    else
      EXPECT_GT(loss, 0.0f) << "position " << k;
  }
}

// The capacity-filling term vanishes at a full subshell, which still gains from below; an LMM
// event with both electrons from one subshell moves its distribution down by two.
TEST_F(RateEquationsTest, NThreeDistributionsAtTheirEdges) {
  struct Case {
    int32_t first, C;
    float RateConstants::*capture;
  };
  const Case cases[] = {{kFirst3s, 2, &RateConstants::cap3s},
                        {kFirst3p, 6, &RateConstants::cap3p},
                        {kFirst3d, 10, &RateConstants::cap3d}};
  for (const Case& c : cases) {
    RateConstants rates;
    rates.*c.capture = 1e-3f;
    PopulationVector Y{};
    // Position first + j sits at index first + j - 1, so j = C - 1 is at first + C - 2.
    Y[c.first + c.C - 2] = 0.5f;  // one vacancy
    Y[c.first + c.C - 1] = 0.5f;  // full
    bindRateEquations(rates, MeanPopulations{}, equations);
    const PopulationVector YDOT = callRateRhs(equations, Y);
    // One vacancy times the capture constant times the probability 0.5. The full state has no
    // vacancy and loses nothing, so the state below loses exactly this amount.
    EXPECT_EQ(YDOT[c.first + c.C - 1], 1e-3f * 0.5f) << "block " << c.first;
    EXPECT_EQ(YDOT[c.first + c.C - 2], -1e-3f * 0.5f) << "block " << c.first;
  }

  RateConstants rates;
  rates.augLMM = 1e-3f;
  MeanPopulations mean;  // 3s full, n = 2 empty: F = 8·augLMM, no pair with 3p or 3d
  mean.y3s = 2.0f;
  mean.y3 = 2.0f;
  PopulationVector Y{};
  Y[kFirst3s + 1] = 1.0f;
  Y[kFirst3p - 1] = Y[kFirst3d - 1] = 1.0f;
  bindRateEquations(rates, mean, equations);
  const PopulationVector YDOT = callRateRhs(equations, Y);
  const float F = 8.0f * 1e-3f;
  // Two 3s electrons form 2 * 1 = 2 ordered pairs, so probability moves from two electrons
  // straight to none at 2 * F = 0.016.
  EXPECT_EQ(YDOT[kFirst3s - 1], F * 2.0f);
  // With 3p and 3d empty, O is zero, so no event removes a single electron and the middle state
  // stays at zero.
  EXPECT_EQ(YDOT[kFirst3s], 0.0f);
  EXPECT_EQ(YDOT[kFirst3s + 1], F * -2.0f);
}

}  // namespace

/*
 * Checks how probabilities of electron configurations are laid out in a population vector and what
 * is computed from them. Entries 1 to 63 belong to the joint 1s, 2s and 2p occupations, followed
 * by separate blocks for 3s (64 to 66), 3p (67 to 73) and 3d (74 to 84). Tests fill a vector by
 * hand or through initPopulations, then pass it to computeMeanPopulations or
 * computeChargeFractions. Positions count from 1, hence the -1 at array accesses. Hand-set
 * probabilities such as 0.25 and 0.0625 are exact in binary, which allows checks by equality.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "kinetics/state_space.h"

namespace {

class StateSpaceTest : public ::testing::Test {};

// Mixed-radix position with 1s running fastest, then 2s, then 2p: the weights 3 and 9 are the 3
// occupations of 1s and the 3 * 3 of 1s with 2s. For (2,1,3) this gives 1 + 2 + 3 + 27 = 33.
int32_t positionOf(int32_t n1s, int32_t n2s, int32_t n2p) { return 1 + n1s + 3 * n2s + 9 * n2p; }

// A vector with one configuration of probability 1 and the given n = 3 occupations.
PopulationVector singleConfiguration(int32_t n1s, int32_t n2s, int32_t n2p, int32_t n3s = 0,
                                     int32_t n3p = 0, int32_t n3d = 0) {
  // Each of the four blocks is a distribution of its own, so each gets exactly one 1. An empty n =
  // 3 subshell still needs its 1, at the entry for occupation 0.
  PopulationVector Y{};
  Y[positionOf(n1s, n2s, n2p) - 1] = 1.0f;
  Y[kFirst3s + n3s - 1] = 1.0f;
  Y[kFirst3p + n3p - 1] = 1.0f;
  Y[kFirst3d + n3d - 1] = 1.0f;
  return Y;
}

TEST_F(StateSpaceTest, CodesAndPositionsFollowTheTableOrder) {
  int32_t position = 0;
  for (int32_t n2p = 0; n2p <= 6; ++n2p)
    for (int32_t n2s = 0; n2s <= 2; ++n2s)
      for (int32_t n1s = 0; n1s <= 2; ++n1s) {
        ++position;
        // The code carries the occupations as decimal digits, 2p in the hundreds: (2,1,3) has code
        // 312 and position 33. Codes have gaps, positions do not.
        const int32_t code = 100 * n2p + 10 * n2s + n1s;
        EXPECT_EQ(configPosition(code), position) << code;
        EXPECT_EQ(configN2p(position), n2p);
        EXPECT_EQ(configN2s(position, n2p), n2s);
        EXPECT_EQ(configN1s(position, n2p, n2s), n1s);
      }
  EXPECT_EQ(position, kConfigurations);
}

TEST_F(StateSpaceTest, CodeOutsideTheTableHasNoPosition) {
  // Each value breaks one digit's range: 3, 13 and 623 have a 1s digit of 3, 30 has a 2s digit of
  // 3, and 700 and 1000 exceed six 2p electrons. Position 0 can signal this because real positions
  // start at 1.
  for (const int32_t code : {-1, -100, 3, 13, 30, 623, 700, 1000})
    EXPECT_EQ(configPosition(code), 0) << code;
}

TEST_F(StateSpaceTest, InitialVectorFillsSubshellsInOrder) {
  struct Case {
    int32_t Ne, n1s, n2s, n2p, n3s, n3p, n3d;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0},  {1, 1, 0, 0, 0, 0, 0},  {2, 2, 0, 0, 0, 0, 0},
      {3, 2, 1, 0, 0, 0, 0},  {4, 2, 2, 0, 0, 0, 0},  {5, 2, 2, 1, 0, 0, 0},
      {10, 2, 2, 6, 0, 0, 0}, {11, 2, 2, 6, 1, 0, 0}, {12, 2, 2, 6, 2, 0, 0},
      {13, 2, 2, 6, 2, 1, 0}, {18, 2, 2, 6, 2, 6, 0}, {19, 2, 2, 6, 2, 6, 1},
      {28, 2, 2, 6, 2, 6, 10},
  };
  for (const Case& c : cases) {
    PopulationVector Y{};
    initPopulations(Y, c.Ne);
    // Comparing whole vectors also catches a stray probability left in an entry that should be 0.
    EXPECT_EQ(Y, singleConfiguration(c.n1s, c.n2s, c.n2p, c.n3s, c.n3p, c.n3d)) << "Ne = " << c.Ne;
  }
  PopulationVector Y{};
  initPopulations(Y, 28);
  // These are the last entries of the four blocks, where a full subshell must land. For (2,2,6)
  // the position is 1 + 2 + 6 + 54 = 63.
  for (const int32_t full : {63, 66, 73, 84}) EXPECT_EQ(Y[full - 1], 1.0f);
}

TEST_F(StateSpaceTest, ElectronCountWithoutConfigurationLeavesTheVectorCleared) {
  // The subshells hold 2 + 2 + 6 + 2 + 6 + 10 = 28 electrons, so 29 is the first count that does
  // not fit. Unlike Ne = 0, which sets the entries for empty subshells to 1, these counts set
  // nothing.
  for (const int32_t Ne : {-1, 29}) {
    PopulationVector Y{};
    initPopulations(Y, Ne);
    EXPECT_EQ(Y, PopulationVector{}) << "Ne = " << Ne;
  }
}

TEST_F(StateSpaceTest, MeanPopulationsOfAnInitialVectorAreItsOccupations) {
  for (int32_t Ne = 0; Ne <= 28; ++Ne) {
    PopulationVector Y{};
    initPopulations(Y, Ne);
    MeanPopulations mean;
    computeMeanPopulations(Y, mean);
    const float n3 = mean.y3s + mean.y3p + mean.y3d;
    EXPECT_EQ(mean.y1s + mean.y2 + mean.y3, static_cast<float>(Ne)) << "Ne = " << Ne;
    // With definite occupations the mean of m(m - 1) is just that product. Ne = 28 puts 18
    // electrons in n = 3 and gives 18 * 17 = 306.
    EXPECT_EQ(mean.pairs3, n3 * (n3 - 1.0f)) << "Ne = " << Ne;
  }
}

TEST_F(StateSpaceTest, MeanPopulationsOfAMixedVector) {
  PopulationVector Y{};
  // The mean occupations follow from the weights: 0.75 * 2 = 1.5 for 1s, 0.75 * 1 for 2s and 0.75
  // * 3 = 2.25 for 2p.
  Y[positionOf(0, 0, 0) - 1] = 0.25f;
  Y[positionOf(2, 1, 3) - 1] = 0.75f;
  Y[kFirst3s - 1] = 0.5f;      // 3s empty
  Y[kFirst3s + 1] = 0.5f;      // 3s full
  Y[kFirst3p] = 1.0f;          // one 3p electron
  Y[kFirst3d - 1] = 0.5f;      // 3d empty
  Y[kFirst3d - 1 + 2] = 0.5f;  // two 3d electrons
  MeanPopulations mean;
  computeMeanPopulations(Y, mean);
  EXPECT_EQ(mean.y1s, 1.5f);
  EXPECT_EQ(mean.y2s, 0.75f);
  EXPECT_EQ(mean.y2p, 2.25f);
  EXPECT_EQ(mean.y2, 3.0f);
  EXPECT_EQ(mean.y3s, 1.0f);
  EXPECT_EQ(mean.y3p, 1.0f);
  EXPECT_EQ(mean.y3d, 1.0f);
  EXPECT_EQ(mean.y3, 3.0f);
  // m = 1, 3, 3, 5 electrons with probability 1/4 each: (0 + 6 + 6 + 20) / 4.
  EXPECT_EQ(mean.pairs3, 8.0f);
}

TEST_F(StateSpaceTest, FullKShellAndEmptyNThreeGiveTheElectronNumberDistribution) {
  PopulationVector Y{};
  Y[positionOf(2, 0, 0) - 1] = 0.25f;
  Y[positionOf(2, 1, 0) - 1] = 0.25f;
  Y[positionOf(2, 2, 6) - 1] = 0.5f;
  Y[kFirst3s - 1] = Y[kFirst3p - 1] = Y[kFirst3d - 1] = 1.0f;
  ChargeFractions out;
  computeChargeFractions(Y, 26.0f, 0.34f, out);
  for (int32_t j = 1; j <= 30; ++j) {
    // F(j) is the percentage with j - 1 electrons left, so the configurations with 2, 3 and 10
    // electrons appear at j = 3, 4 and 11. With 1s full and n = 3 empty, neither relaxation step
    // moves any probability.
    const float expected = j == 3 ? 25.0f : j == 4 ? 25.0f : j == 11 ? 50.0f : 0.0f;
    EXPECT_EQ(out.F[j - 1], expected) << "F(" << j << ")";
  }
  MeanPopulations mean;
  computeMeanPopulations(Y, mean);
  // The mean electron number is 0.5 + 0.75 + 5 = 6.25, which leaves a charge of 19.75.
  EXPECT_FLOAT_EQ(out.QmOut, 26.0f - (mean.y1s + mean.y2 + mean.y3));
}

// Distribution P12 of n = 1,2 electrons left by one configuration after K-shell relaxation.
TEST_F(StateSpaceTest, KShellRelaxationOfSingleConfigurations) {
  // Probability that a 1s vacancy is filled without emission, where x is the number of n = 2
  // electrons remaining after one has dropped. At x = 7 it reduces to omegaK; for omegaK = 0.4 and
  // x = 2 it is 0.7.
  const auto f = [](double omegaK, int32_t x) { return 1.0 / (1.0 + (1.0 - omegaK) * x / (7.0 * omegaK)); };
  struct Case {
    int32_t n1s, n2s, n2p;
    float omegaK;
    double kept, lostOne, lostTwo;  // P12 at idx, idx - 1, idx - 2
  };
  const double w = 0.4;  // yield of the tabled element used below
  const Case cases[] = {
      // One 1s and one n = 2 electron: nothing to emit, whatever the yield.
      {1, 1, 0, 0.0f, 1, 0, 0},
      {1, 0, 1, 0.4f, 1, 0, 0},
      {1, 0, 1, 0.972f, 1, 0, 0},
      // Without a yield: one 1s electron always emits; an empty 1s emits none with two or
      // three n = 2 electrons and two with four or more.
      {1, 2, 0, 0.0f, 0, 1, 0},
      {1, 2, 6, 0.0f, 0, 1, 0},
      {0, 1, 1, 0.0f, 1, 0, 0},
      {0, 2, 1, 0.0f, 1, 0, 0},
      {0, 2, 2, 0.0f, 0, 0, 1},
      {0, 0, 6, 0.0f, 0, 0, 1},
      // With a yield.
      {1, 2, 6, 0.4f, f(w, 7), 1 - f(w, 7), 0},
      {0, 1, 2, 0.4f, f(w, 2), 1 - f(w, 2), 0},
      {0, 2, 3, 0.4f, f(w, 4) * f(w, 3), f(w, 4) * (1 - f(w, 3)) + (1 - f(w, 4)) * f(w, 2),
       (1 - f(w, 4)) * (1 - f(w, 2))},
      // A full 1s and configurations with fewer than two n = 2 electrons are kept.
      {2, 2, 6, 0.0f, 1, 0, 0},
      {0, 0, 1, 0.4f, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ChargeFractions out;
    computeChargeFractions(singleConfiguration(c.n1s, c.n2s, c.n2p), 26.0f, c.omegaK, out);
    // Entry idx stands for all electrons kept, because P12(1) means none. Each emission moves
    // probability one entry down.
    const int32_t idx = c.n1s + c.n2s + c.n2p + 1;
    const std::string label = "(" + std::to_string(c.n1s) + "," + std::to_string(c.n2s) + "," +
                              std::to_string(c.n2p) + ") omegaK " + std::to_string(c.omegaK);
    EXPECT_NEAR(out.P12[idx - 1], c.kept, 1e-6) << label;
    EXPECT_NEAR(out.P12[idx - 2], c.lostOne, 1e-6) << label;
    // A lone electron gives idx = 2, for which idx - 3 would index before the array.
    if (idx >= 3) {
      EXPECT_NEAR(out.P12[idx - 3], c.lostTwo, 1e-6) << label;
    }
    EXPECT_FLOAT_EQ(std::accumulate(out.P12.begin(), out.P12.end(), 0.0f), 1.0f) << label;
  }
}

TEST_F(StateSpaceTest, EffectiveYieldWithEightNTwoElectronsIsTheYield) {
  ChargeFractions out;
  // The nine electrons 1 + 2 + 6 sit at index 9 when none is emitted, and seven n = 2 electrons
  // remain after the filling, so the x = 7 case applies.
  computeChargeFractions(singleConfiguration(1, 2, 6), 26.0f, 0.34f, out);
  EXPECT_FLOAT_EQ(out.P12[9], 0.34f);  // ten electrons kept
}

// The n = 3 electrons fill the n = 1,2 vacancies pairwise, one electron emitted per pair.
TEST_F(StateSpaceTest, LShellRelaxationEmitsOneElectronPerNThreePair) {
  struct Case {
    int32_t n1s, n2s, n2p, n3s, n3p, n3d;
    int32_t electronsLeft;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 0, 1},    // a single n = 3 electron stays
      {0, 0, 0, 2, 0, 0, 1},    // one pair: one emitted
      {0, 0, 0, 2, 1, 0, 2},
      {2, 2, 6, 2, 6, 0, 18},   // no vacancy left in n = 1,2: nothing emitted
      {2, 2, 5, 2, 2, 0, 12},   // one vacancy, two pairs: only one emitted
      {2, 0, 0, 2, 6, 10, 12},  // eight pairs fill all eight vacancies
  };
  for (const Case& c : cases) {
    ChargeFractions out;
    computeChargeFractions(singleConfiguration(c.n1s, c.n2s, c.n2p, c.n3s, c.n3p, c.n3d), 28.0f,
                           0.406f, out);
    // The K-shell step leaves these cases whole, since 1s is full or n = 2 is empty. All 100
    // percent therefore lands in one entry, whatever the yield.
    for (int32_t j = 1; j <= 30; ++j)
      EXPECT_EQ(out.F[j - 1], j == c.electronsLeft + 1 ? 100.0f : 0.0f)
          << "electrons left " << c.electronsLeft << ", F(" << j << ")";
    EXPECT_FLOAT_EQ(out.QmOut, 28.0f - static_cast<float>(c.electronsLeft));
  }
}

TEST_F(StateSpaceTest, ChargeFractionsOfAnyDistributionAddUpToHundred) {
  std::mt19937 engine(7);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  const auto normalise = [](PopulationVector& Y, int32_t first, int32_t last) {
    float sum = 0.0f;
    for (int32_t k = first; k <= last; ++k) sum += Y[k - 1];
    for (int32_t k = first; k <= last; ++k) Y[k - 1] /= sum;
  };
  for (const float omegaK : {0.0f, 0.078f, 0.972f}) {
    PopulationVector Y;
    for (float& y : Y) y = uniform(engine);
    // The blocks are normalised separately because each must sum to 1 by itself; normalising all
    // 84 entries together would break that.
    normalise(Y, 1, 63);
    normalise(Y, 64, 66);
    normalise(Y, 67, 73);
    normalise(Y, 74, 84);
    ChargeFractions out;
    computeChargeFractions(Y, 26.0f, omegaK, out);
    EXPECT_NEAR(std::accumulate(out.F.begin(), out.F.end(), 0.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(std::accumulate(out.P3.begin(), out.P3.end(), 0.0f), 1.0f, 1e-5f);
    // At most 28 electrons can be left, which is F(29), so the thirtieth entry has nothing to
    // receive.
    EXPECT_EQ(out.F[29], 0.0f);
  }
}

TEST_F(StateSpaceTest, NamedConfigurationsInColumnOrder) {
  PopulationVector Y{};
  // bare, 1s, 2s, 2p, 1s², 1s2s, 1s2p, 1s²2s, 1s²2p
  const int32_t positions[] = {positionOf(0, 0, 0), positionOf(1, 0, 0), positionOf(0, 1, 0),
                               positionOf(0, 0, 1), positionOf(2, 0, 0), positionOf(1, 1, 0),
                               positionOf(1, 0, 1), positionOf(2, 1, 0), positionOf(2, 0, 1)};
  // Each column gets a different weight, so two swapped columns cannot pass. The weights need not
  // sum to 1 here, and the n = 3 blocks stay zero, so the named percentages must come from the n =
  // 1,2 entries alone.
  for (int32_t c = 0; c < kNamedTotal; ++c) Y[positions[c] - 1] = 0.0625f * static_cast<float>(c + 1);
  Y[positionOf(2, 2, 6) - 1] = 0.5f;  // not named
  ChargeFractions out;
  computeChargeFractions(Y, 10.0f, 0.018f, out);
  float tot = 0.0f;
  for (int32_t c = 0; c < kNamedTotal; ++c) {
    EXPECT_EQ(out.named[c], 6.25f * static_cast<float>(c + 1)) << "column " << c;
    tot += out.named[c];
  }
  // The entry after the named columns is their sum, 6.25 * 45 = 281.25; the full (2,2,6)
  // configuration must not count.
  EXPECT_EQ(out.named[kNamedTotal], tot);
}

}  // namespace

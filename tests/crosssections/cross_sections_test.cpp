#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "crosssections/capture.h"
#include "crosssections/cross_sections.h"
#include "ionization/excitation.h"
#include "ionization/ionization.h"
#include "kinetics/kinematics.h"
#include "tests/support/quiet_reports.h"

namespace {

// Populations filled shell by shell (1s, 2s, 2p, 3s, 3p, 3d) up to `electrons`, fractional in
// the last subshell reached.
MeanPopulations filledUpTo(float electrons) {
  // The capacities add up to 28, so any electrons beyond that are dropped. With 7.4 electrons the
  // loop gives 2, 2 and 3.4 and leaves the three n = 3 subshells empty.
  const float capacity[6] = {2.0f, 2.0f, 6.0f, 2.0f, 6.0f, 10.0f};
  float y[6] = {};
  float left = electrons;
  for (int k = 0; k < 6; ++k) {
    y[k] = std::min(left, capacity[k]);
    left -= y[k];
  }
  MeanPopulations m;
  m.y1s = y[0];
  m.y2s = y[1];
  m.y2p = y[2];
  m.y3s = y[3];
  m.y3p = y[4];
  m.y3d = y[5];
  // The shell sums are stored beside the subshells and must agree with them, because the capture
  // models read y2 and y3 rather than the subshell values.
  m.y2 = m.y2s + m.y2p;
  m.y3 = m.y3s + m.y3p + m.y3d;
  return m;
}

// Populations spread over all six subshells in proportion to their capacities, as capture
// into excited subshells leaves them.
MeanPopulations spreadOver(float electrons) {
  // 28 is the total capacity, so share is the filled fraction of every subshell: 14 electrons give
  // 0.5, hence 1, 1, 3, 1, 3 and 5.
  const float share = electrons / 28.0f;
  MeanPopulations m;
  m.y1s = 2.0f * share;
  m.y2s = 2.0f * share;
  m.y2p = 6.0f * share;
  m.y3s = 2.0f * share;
  m.y3p = 6.0f * share;
  m.y3d = 10.0f * share;
  m.y2 = m.y2s + m.y2p;
  m.y3 = m.y3s + m.y3p + m.y3d;
  return m;
}

// The energy is left unset here. computeCrossSections stores it in the collision itself, while
// modelValuesAt has to assign it before calling the models.
Collision collisionOf(float ZP, float ZT, const MeanPopulations& mean) {
  Collision c;
  c.ZP = ZP;
  c.ZT = ZT;
  c.mean = mean;
  return c;
}

// The models' console lines and messages, not read by most of these tests.
QuietReports quiet;

class CrossSectionsTest : public testing::Test {
 protected:
  // The collision is a copy because computeCrossSections writes the energy into it. The set passed
  // in brings the user factors, and the caller's own set stays as it was unless the result is
  // assigned back.
  CrossSectionSet computed(float energy, Collision collision, CrossSectionSet set = {}) {
    SubshellParameters subshells;
    computeCrossSections(energy, collision, subshells, set, quiet.reports);
    return set;
  }
};

// The uncorrected model values of one energy, gathered by calling the models directly.
struct ModelValues {
  // These are the numbers before the shell splits, correction factors and user factors, in the
  // index order of the model functions, which differs from the order of the reference entries.
  std::array<float, kElectronGroups> ionization;
  std::array<float, 3> mec, rec;
  std::array<float, 6> from1s;
  std::array<float, 8> fromShell2;
  std::array<float, 3> fromShell3, intrashell;
  CorrectionFactors factors;
};

ModelValues modelValuesAt(float energy, Collision c) {
  // The models take the energy from the collision, so this must come before the first call. The
  // correction factors depend on the velocity instead, derived below from the same energy.
  c.energy = energy;
  SubshellParameters subshells;
  ModelValues m;
  // The same subshells object goes to this call and then to the excitation calls, so whatever one
  // call leaves in it is there for the next, as within a single computeCrossSections run.
  m.ionization = ionizationCrossSections(c, subshells, quiet.captured.console());
  m.mec = mecCapture(c);
  m.rec = recCapture(c);
  m.from1s = excitationFrom1s(c, subshells, quiet.reports);
  m.fromShell2 = excitationFromShell2(c, subshells, quiet.reports);
  m.fromShell3 = excitationFromShell3(c, subshells, quiet.reports);
  m.intrashell = intrashellExcitation(c, quiet.reports);
  m.factors = correctionFactors(c.ZP, c.ZT, kinematics(energy).v);
  return m;
}

// The 38 reference entries the models give before user scaling.
std::array<float, kReferenceEntries> expectedReference(const ModelValues& m) {
  // Entries 0-5 split mechanical capture by statistical weight, 1/4 and 3/4 for n = 2 and 1/9, 3/9
  // and 5/9 for n = 3. Entries 6-11 are radiative capture, with n = 3 scaled from n = 2. Entries
  // 12-17 are ionization, 18-23 the excitation parts later added to it, and 24-37 the remaining
  // excitations. Capture and intrashell values take no correction factor. Callers compare exactly,
  // so regrouping a product such as 3 * mec / 4 may change the last bit and fail the test.
  const std::array<float, 3>& Fi = m.factors.ionization;
  const std::array<float, 3>& Fe = m.factors.excitation;
  return {m.mec[0], m.mec[1] / 4.0f, 3.0f * m.mec[1] / 4.0f,
          m.mec[2] / 9.0f, 3.0f * m.mec[2] / 9.0f, 5.0f * m.mec[2] / 9.0f,
          m.rec[0], m.rec[1], m.rec[2],
          8.0f * m.rec[1] / 27.0f, 8.0f * m.rec[2] / 27.0f, 8.0f * m.rec[2] / 45.0f,
          m.ionization[0] * Fi[0], m.ionization[1] * Fi[1], m.ionization[2] * Fi[1],
          m.ionization[3] * Fi[2], m.ionization[3] * Fi[2], m.ionization[4] * Fi[2],
          m.from1s[5] * Fe[0], m.fromShell2[6] * Fe[1], m.fromShell2[7] * Fe[1],
          m.fromShell3[0] * Fe[2], m.fromShell3[1] * Fe[2], m.fromShell3[2] * Fe[2],
          m.from1s[0] * Fe[0], m.from1s[1] * Fe[0], m.from1s[2] * Fe[0], m.from1s[3] * Fe[0],
          m.from1s[4] * Fe[0],
          m.fromShell2[0] * Fe[1], m.fromShell2[1] * Fe[1], m.fromShell2[2] * Fe[1],
          m.fromShell2[3] * Fe[1], m.fromShell2[4] * Fe[1], m.fromShell2[5] * Fe[1],
          m.intrashell[0], m.intrashell[1], m.intrashell[2]};
}

// The sums are compared exactly, since both sides add the same two floats. Capture pairs entries
// six apart, for example capture[1] = reference[1] + reference[7]; ionization does the same from
// 12 and 18, and excitation copies the entries from 24 on.
void expectWorkingValuesFollowReference(const CrossSectionSet& set) {
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(set.capture[k], set.reference[k] + set.reference[6 + k]) << "capture " << k;
    EXPECT_EQ(set.ionization[k], set.reference[12 + k] + set.reference[18 + k]) << "ionization " << k;
  }
  for (int j = 0; j < 14; ++j) EXPECT_EQ(set.excitation[j], set.reference[24 + j]) << "excitation " << j;
}

TEST(CrossSectionSetTest, AdjustedByUserWhenAnyFactorIsNotExactlyOne) {
  EXPECT_FALSE(adjustedByUser(CrossSectionSet{}));
  // 0.99999994 is the largest float below 1, so a comparison with a tolerance would miss it.
  // Indices 0 and 37 are the two ends of the factor list, where a loop with a wrong bound would
  // show.
  for (const float factor : {0.0f, 2.0f, 0.99999994f, -1.0f}) {
    for (const int i : {0, 37}) {
      CrossSectionSet set;
      set.userFactor[i] = factor;
      EXPECT_TRUE(adjustedByUser(set)) << "entry " << i + 1 << " factor " << factor;
    }
  }
}

TEST(CrossSectionSetTest, RebuildCombinesCaptureAndIonizationPairs) {
  CrossSectionSet set;
  // Each entry holds its own one-based number, so a sum shows which pair was added: 1 + 7 for
  // capture[0]. The literal checks fix the offsets without relying on the helper called at the
  // end.
  for (int i = 0; i < kReferenceEntries; ++i) set.reference[i] = static_cast<float>(i + 1);
  rebuildWorkingValues(set);
  EXPECT_EQ(set.capture[0], 1.0f + 7.0f);
  EXPECT_EQ(set.capture[5], 6.0f + 12.0f);
  EXPECT_EQ(set.ionization[0], 13.0f + 19.0f);
  EXPECT_EQ(set.ionization[5], 18.0f + 24.0f);
  EXPECT_EQ(set.excitation[0], 25.0f);
  EXPECT_EQ(set.excitation[13], 38.0f);
  expectWorkingValuesFollowReference(set);
}

TEST(CorrectionFactorsTest, AgreeWithIndependentDoublePrecisionEvaluationOverTheInputRange) {
  // Light targets beside fast, heavy projectiles make (ZT/K)^2.5 tiny: the saturation bracket
  // must keep its digits there (bare uranium on beryllium at 300 MeV/u, hydrogen on hydrogen
  // at 5000 MeV/u).
  for (const float ZP : {1.0f, 2.0f, 8.0f, 18.0f, 36.0f, 54.0f, 92.0f}) {
    for (const float ZT : {1.0f, 4.0f, 6.0f, 13.0f, 29.0f, 79.0f, 92.0f}) {
      for (const float E : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 300.0f, 301.0f, 1000.0f, 5000.0f}) {
        // The single-precision velocity feeds both sides, so its rounding cancels out and the 1e-5
        // tolerance measures the factor formula alone.
        const float vf = kinematics(E).v;
        const double v = vf, zp = ZP, zt = ZT;
        const double a = 0.111 * zp;
        // K1 takes e^a, K2 and K3 both e^(a/1.5).
        const double K[3] = {std::sqrt(10.96 * v * v * std::exp(a) / std::pow(zp, 1.946)),
                             std::sqrt(10.96 * v * v * std::exp(a / 1.5) / std::pow(zp / 2, 1.946)),
                             std::sqrt(10.96 * v * v * std::exp(a / 1.5) / std::pow(zp / 3, 1.946))};
        // expm1 keeps the digits of 1 - e^(-x) when x is tiny. There the bracket tends to
        // (zt/Kn)^2.5, and raised to 0.8 it becomes (zt/Kn)^2, which cancels the leading (Kn/zt)^2
        // and leaves the exponential. A plain 1 - exp(-x) would lose digits in this limit.
        const auto F = [&](double Kn, double constant) {
          return std::pow(Kn / zt, 2) * std::exp(-constant * zt / std::pow(v, 2.1)) *
                 std::pow(-std::expm1(-std::pow(zt / Kn, 2.5)), 0.8);
        };
        const CorrectionFactors got = correctionFactors(ZP, ZT, vf);
        for (int n = 0; n < 3; ++n) {
          for (const auto& [value, constant] : {std::pair{got.ionization[n], 0.735}, {got.excitation[n], 1.06}}) {
            const double want = F(K[n], constant);
            // At low velocity the exponential drives the factor towards zero, where a relative
            // comparison in single precision means nothing, so such points are skipped.
            if (want <= 1e-30) continue;
            EXPECT_NEAR(static_cast<double>(value) / want, 1.0, 1e-5)
                << "ZP=" << ZP << " ZT=" << ZT << " E=" << E << " n=" << n + 1 << " c=" << constant;
          }
        }
      }
    }
  }
}

TEST_F(CrossSectionsTest, EntriesAreTheCorrectedModelValuesForBareAndDressedProjectiles) {
  struct Case {
    float ZP, ZT, electrons, E;
  };
  // The second case puts 7.4 electrons in 1s, 2s and part of 2p, so the screening terms take part
  // as well. Equality is exact because both sides run the same single-precision models.
  for (const Case& c : {Case{18.0f, 6.0f, 0.0f, 20.0f}, Case{26.0f, 29.0f, 7.4f, 8.0f}}) {
    SCOPED_TRACE(testing::Message() << "ZP=" << c.ZP << " electrons=" << c.electrons);
    const Collision collision = collisionOf(c.ZP, c.ZT, filledUpTo(c.electrons));
    const CrossSectionSet set = computed(c.E, collision);
    const std::array<float, kReferenceEntries> want = expectedReference(modelValuesAt(c.E, collision));
    for (int i = 0; i < kReferenceEntries; ++i) EXPECT_EQ(set.reference[i], want[i]) << "entry " << i + 1;
    EXPECT_EQ(set.reference[15], set.reference[16]);  // 3s and 3p ionization
    expectWorkingValuesFollowReference(set);
  }
}

TEST_F(CrossSectionsTest, StoresTheEnergyAndWritesTheHeadlineAndProgressLines) {
  Collision collision = collisionOf(18.0f, 6.0f, filledUpTo(2.0f));
  SubshellParameters subshells;
  CrossSectionSet set;
  // The collision and the set are reused for the second energy, as in a refresh during a run. The
  // mean charge in both headlines is 18 - 2 = 16.
  for (const float energy : {20.0f, 19.5f}) {  // the same lines at every refresh
    QuietReports local;
    computeCrossSections(energy, collision, subshells, set, local.reports);
    EXPECT_EQ(collision.energy, energy);
    std::vector<std::string> lines;
    std::istringstream shown(local.captured.shown());
    for (std::string line; std::getline(shown, line, '\n');) {
      // getline splits at the line feed and leaves the carriage return of a CRLF ending, which
      // would defeat the whole-line comparisons below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    const std::string headline = energy == 20.0f
        ? "Cross sections calculation at E=20.000    (MeV/u)   , Qmean= 16.000"
        : "Cross sections calculation at E=19.500    (MeV/u)   , Qmean= 16.000";
    // Gives the index of the first line equal to the text, or lines.size() when there is none.
    // That is why presence is tested as being less than the size.
    const auto at = [&](const std::string& text) {
      return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    ASSERT_LT(at(headline), static_cast<long>(lines.size())) << local.captured.shown();
    EXPECT_EQ(at(headline) + 1, at("ionization"));
    EXPECT_LT(at("ionization"), at("capture"));
    EXPECT_EQ(at("capture") + 1, at("excitation"));  // the capture models write nothing
    EXPECT_LT(at("excitation"), static_cast<long>(lines.size()));
  }
}

TEST_F(CrossSectionsTest, UserFactorsScaleEntriesAndWhatTheyFeedAtEveryEnergy) {
  const Collision collision = collisionOf(18.0f, 6.0f, filledUpTo(0.0f));
  CrossSectionSet scaled;
  scaled.userFactor[7] = 0.0f;   // 2s REC removed
  scaled.userFactor[12] = 2.0f;  // 1s ionization doubled
  scaled.userFactor[37] = 0.0f;  // 3p→3d removed
  for (const float energy : {20.0f, 5.0f}) {
    SCOPED_TRACE(energy);
    const CrossSectionSet plain = computed(energy, collision);
    // The set returned for the first energy goes back in for the second. The 1s ionization must
    // again be twice the plain value at 5 MeV/u, which shows that the factor applies to fresh
    // model values and does not build up.
    scaled = computed(energy, collision, scaled);
    EXPECT_EQ(scaled.reference[7], 0.0f);
    EXPECT_EQ(scaled.capture[1], plain.reference[1]);
    EXPECT_EQ(scaled.reference[12], 2.0f * plain.reference[12]);
    // Only the ionization entry is doubled; its excitation partner, entry 18, enters the sum
    // unscaled.
    EXPECT_EQ(scaled.ionization[0], 2.0f * plain.reference[12] + plain.reference[18]);
    EXPECT_EQ(scaled.reference[37], 0.0f);
    EXPECT_EQ(scaled.excitation[13], 0.0f);
    for (const int i : {0, 6, 13, 36}) EXPECT_EQ(scaled.reference[i], plain.reference[i]);
    EXPECT_EQ(scaled.userFactor[12], 2.0f);  // the factors are read, never written
  }
}

// Every value the set holds must be an ordinary non-negative number for any projectile,
// target, energy and population that the input checks let through, including the neutral H
// and He projectiles whose outer screened charge is exactly 0, negative ions whose outer
// screened charges are negative, and targets lighter than the K-shell screening of 0.3.
TEST_F(CrossSectionsTest, EveryValueIsFiniteAndNonNegativeAcrossTheInputRange) {
  const float projectiles[] = {1.0f, 2.0f, 6.0f, 18.0f, 36.0f, 54.0f, 92.0f};
  const float targets[] = {0.25f, 1.0f, 2.0f, 3.5f, 6.0f, 13.0f, 22.0f, 29.0f, 47.0f, 79.0f, 92.0f};
  const float energies[] = {0.01f, 0.1f, 1.0f, 10.0f, 200.0f, 1000.0f, 5000.0f};
  struct Dressing {
    float fraction;  // of the neutral atom's electrons
    float extra;     // electrons beyond that: negative ions (at most 28 electrons in all)
    bool spread;     // over all subshells instead of shell by shell
  };
  const Dressing dressings[] = {{0.0f, 0.0f, false}, {0.37f, 0.0f, false}, {0.81f, 0.0f, false},
                                {1.0f, 0.0f, false}, {1.0f, 2.0f, false},  {0.5f, 0.0f, true},
                                {1.0f, 0.0f, true}};
  for (const float ZP : projectiles) {
    for (const Dressing& d : dressings) {
      // The cap matches the capacity of the six subshells: neutral uranium is run with 28
      // electrons instead of 92. Hydrogen with two extra electrons gets 3, two in 1s and one in
      // 2s.
      const float electrons = std::min(d.fraction * ZP + d.extra, 28.0f);
      const MeanPopulations mean = d.spread ? spreadOver(electrons) : filledUpTo(electrons);
      for (const float ZT : targets) {
        for (const float E : energies) {
          const CrossSectionSet set = computed(E, collisionOf(ZP, ZT, mean));
          // Takes arrays of different lengths, so one lambda serves the reference entries and the
          // three working arrays. The message carries the whole input point, needed to find one
          // failure among 7 x 7 x 11 x 7 = 3773 sets.
          const auto check = [&](const auto& values, const char* what) {
            for (size_t i = 0; i < values.size(); ++i) {
              const float value = values[i];
              EXPECT_TRUE(std::isfinite(value) && value >= 0.0f)
                  << what << "[" << i << "] = " << value << " ZP=" << ZP << " ZT=" << ZT
                  << " E=" << E << " electrons=" << electrons << (d.spread ? " spread" : "");
            }
          };
          check(set.reference, "reference");
          check(set.capture, "capture");
          check(set.ionization, "ionization");
          check(set.excitation, "excitation");
        }
      }
    }
  }
}

}  // namespace

namespace {

// The set of a target of several elements is Σ xᵢ σᵢ of the elements' own sets, with the user's
// factors on the sum; one element of fraction 1 keeps every bit of that element's set.
TEST_F(CrossSectionsTest, ACompoundsSetIsTheAtomFractionWeightedSumOfItsElementsSets) {
  CrossSectionSet factors;
  factors.userFactor[12] = 1.5f;
  factors.userFactor[30] = 0.0f;
  for (const float energy : {2.0f, 20.0f, 300.0f}) {
    for (const MeanPopulations& mean : {MeanPopulations{}, filledUpTo(10.0f), spreadOver(5.5f)}) {
      const Collision collision = collisionOf(36.0f, 6.0f, mean);
      SubshellParameters subshells;
      Collision compoundCollision = collision;
      CrossSectionSet one = factors;
      computeCompoundCrossSections(energy, {{6.0f, 1.0f}}, compoundCollision, subshells, one, quiet.reports);
      const CrossSectionSet carbon = computed(energy, collision, factors);
      EXPECT_EQ(std::memcmp(&one, &carbon, sizeof one), 0);

      // Mylar's atoms: C 10/22, H 8/22, O 4/22, evaluated element by element without factors.
      const std::vector<TargetAtoms> mylar = {{6.0f, 10.0f / 22.0f}, {1.0f, 8.0f / 22.0f}, {8.0f, 4.0f / 22.0f}};
      CrossSectionSet sum = factors;
      computeCompoundCrossSections(energy, mylar, compoundCollision, subshells, sum, quiet.reports);
      std::array<CrossSectionSet, 3> elements;
      for (size_t c = 0; c < mylar.size(); ++c) elements[c] = computed(energy, collisionOf(36.0f, mylar[c].Z, mean));
      for (int32_t i = 0; i < kReferenceEntries; ++i) {
        const float expected = (mylar[0].atomFraction * elements[0].reference[i] +
                                mylar[1].atomFraction * elements[1].reference[i] +
                                mylar[2].atomFraction * elements[2].reference[i]) *
                               factors.userFactor[i];
        EXPECT_EQ(sum.reference[i], expected) << "entry " << i + 1 << " at " << energy << " MeV/u";
      }
      EXPECT_EQ(sum.capture[0], sum.reference[0] + sum.reference[6]);
    }
  }
}

}  // namespace

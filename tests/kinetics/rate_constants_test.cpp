/*
 * Checks the chain that turns an element and its cross sections into rate constants. lookupYields
 * writes the fluorescence yields into a RateConstants, neutralOccupations spreads the electrons of
 * the neutral atom over the n = 2 and n = 3 subshells, and decayRates combines both into radiative
 * and Auger rates. scaleRateConstants then multiplies those rates and the cross sections by a
 * density factor and fills the remaining fields. The yields have to be looked up before the decay
 * rates, because the Auger formulas divide by them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/rate_constants.h"

namespace {

TEST(FluorescenceYieldsTest, LookupByIntegerPartOfZP) {
  struct Case {
    float ZP, omegaK, omegaL;
  };
  // The lookup truncates and never interpolates: 2.9 reads entry 2, and 92.99 still reads entry
  // 92. The yields are copied from a table without arithmetic, so exact comparison is appropriate.
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f},       {2.9f, 0.0f, 0.0f},      {3.0f, 0.001f, 0.0f},
      {11.0f, 0.023f, 0.0f},    {12.0f, 0.03f, 0.0012f}, {13.7f, 0.039f, 0.00075f},
      {18.0f, 0.118f, 0.00022f}, {26.0f, 0.34f, 0.0063f}, {54.0f, 0.891f, 0.085f},
      {79.0f, 0.964f, 0.32f},   {92.0f, 0.972f, 0.489f}, {92.99f, 0.972f, 0.489f},
  };
  for (const Case& c : cases) {
    RateConstants rates;
    lookupYields(c.ZP, rates);
    EXPECT_EQ(rates.omegaK, c.omegaK) << "ZP = " << c.ZP;
    EXPECT_EQ(rates.omegaL, c.omegaL) << "ZP = " << c.ZP;
  }
}

TEST(FluorescenceYieldsTest, ElementOutsideTheTablesHasNoYield) {
  // 0.99 truncates to 0 and 93 lies just past the last entry. 1e30 does not fit an int32_t, so the
  // range has to be tested before any conversion to an integer.
  for (const float ZP : {0.0f, 0.99f, -3.0f, 93.0f, 1e30f}) {
    RateConstants rates;
    // Starting from nonzero yields shows that the lookup writes zeros itself and does not merely
    // leave the fields alone.
    rates.omegaK = rates.omegaL = 0.5f;
    lookupYields(ZP, rates);
    EXPECT_EQ(rates.omegaK, 0.0f) << "ZP = " << ZP;
    EXPECT_EQ(rates.omegaL, 0.0f) << "ZP = " << ZP;
  }
}

TEST(NeutralOccupationsTest, FillsTwoSTwoPThreeSThreePThreeDInOrder) {
  struct Case {
    int32_t IZP, A2s, A2p, A3s, A3p, A3d;
  };
  // 3d fills straight after 3p: 19 already puts its last electron in 3d. From 28 on all three
  // shells are full, so 29 and 92 give the same occupations.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},   {2, 0, 0, 0, 0, 0},   {3, 1, 0, 0, 0, 0},   {4, 2, 0, 0, 0, 0},
      {5, 2, 1, 0, 0, 0},   {10, 2, 6, 0, 0, 0},  {11, 2, 6, 1, 0, 0},  {12, 2, 6, 2, 0, 0},
      {13, 2, 6, 2, 1, 0},  {18, 2, 6, 2, 6, 0},  {19, 2, 6, 2, 6, 1},  {28, 2, 6, 2, 6, 10},
      {29, 2, 6, 2, 6, 10}, {92, 2, 6, 2, 6, 10},
  };
  for (const Case& c : cases) {
    const NeutralOccupations a = neutralOccupations(c.IZP);
    EXPECT_EQ(a.A2s, c.A2s) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A2p, c.A2p) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A3s, c.A3s) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A3p, c.A3p) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A3d, c.A3d) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A2, c.A2s + c.A2p) << "IZP = " << c.IZP;
    EXPECT_EQ(a.A3, c.A3s + c.A3p + c.A3d) << "IZP = " << c.IZP;
  }
}

double wide(float x) { return static_cast<double>(x); }

// Agreement with a double-precision evaluation of the same formula.
void expectRelative(float actual, double expected) {
  // The tolerance is relative, so an expected value of zero would demand an exact match.
  EXPECT_NEAR(wide(actual), expected, 1e-5 * std::fabs(expected));
}

// The default energy, mass and density match the constants in the radiative test below; changing
// one side alone breaks that comparison.
DecayRates decayFor(int32_t IZP, float Zr, float E = 8.6f, float AT = 12.011f, float density = 2.26f) {
  RateConstants yields;
  lookupYields(static_cast<float>(IZP), yields);
  return decayRates(Zr, E, AT, density, neutralOccupations(IZP), yields);
}

TEST(DecayRatesTest, RadiativeRatesScaleWithZrToTheFourthOverVelocity) {
  const double E = 8.6, AT = 12.011, density = 2.26, Zr = 25.3;
  // With E = 8.6, gamma is about 1.00923 and beta about 0.135.
  const double gamma = 1.0 + E / 931.5;
  const double beta = std::sqrt(1.0 - 1.0 / (gamma * gamma));
  const double R = Zr * Zr * Zr * Zr * AT / (density * beta);
  const DecayRates d = decayFor(26, 25.3f);
  expectRelative(d.r2p1s, 3.461e-6 * R / 2);
  expectRelative(d.r3s2p, 3.4891e-8 * R / 6);
  expectRelative(d.r3p, 1.0301e-6 * R / 2);
  expectRelative(d.r3d2p, 3.544e-7 * R / 6);
  // A refresh with Zr = ZP instead of the effective-charge product changes them at equal energy.
  EXPECT_EQ(decayFor(26, 26.0f).r2p1s == d.r2p1s, false);
}

TEST(DecayRatesTest, AugerRatesFromTheYieldsOfTheNeutralAtom) {
  // Iron: A2p = 6, A2 = 8, A3s = 2, A3p = 6, A3d = 8, A3 = 16; omegaK = 0.34, omegaL = 0.0063.
  const DecayRates d = decayFor(26, 25.3f);
  // 1/omega - 1 is the ratio of Auger to radiative decays, about 1.94 here. The divisor 8 * 7 is
  // A2 * (A2 - 1), the ordered pairs of n = 2 electrons. Starting from the returned r2p1s keeps an
  // error in the radiative rate out of this check.
  const double kll = (1 / 0.34 - 1) * 6 * wide(d.r2p1s) / (8 * 7);
  // The pair here is one n = 2 and one n = 3 electron, hence A2 * A3 = 8 * 16. The factor 0.882 is
  // the part of r3p that goes to 1s.
  const double klm = (1 / 0.34 - 1) * 6 * wide(d.r3p) * 0.882 / (8 * 16);
  const double lmm = (2 * wide(d.r3s2p) + 8 * wide(d.r3d2p)) * (1 / 0.0063 - 1) / (16 * 15);
  expectRelative(d.aKLL, kll);
  expectRelative(d.aKLM, klm);
  expectRelative(d.aLMM, lmm);
}

TEST(DecayRatesTest, AugerRatesFallBackToThousandfoldRadiativeRates) {
  struct Case {
    int32_t IZP;
    bool KLL, KLM, LMM;  // true where the yield formula applies
  };
  // KLL needs a 2p electron, first present at 5. KLM needs an n = 3 electron, first present at 11.
  // LMM needs two of them and a nonzero omegaL, which both arrive at 12.
  const Case cases[] = {
      {1, false, false, false}, {2, false, false, false}, {4, false, false, false},
      {5, true, false, false},  {10, true, false, false}, {11, true, true, false},
      {12, true, true, true},
  };
  for (const Case& c : cases) {
    const float Zr = static_cast<float>(c.IZP) - 0.3f;
    const DecayRates d = decayFor(c.IZP, Zr);
    // Exact equality with 1000 times the radiative rate identifies the fallback branch.
    EXPECT_EQ(d.aKLL == 1000.0f * d.r2p1s, !c.KLL) << "IZP = " << c.IZP;
    EXPECT_EQ(d.aKLM == 1000.0f * d.r3p, !c.KLM) << "IZP = " << c.IZP;
    EXPECT_EQ(d.aLMM == 1000.0f * d.r3s2p, !c.LMM) << "IZP = " << c.IZP;
    // Without the fallback, light elements would divide by zero: at IZP = 1 both omegaK and A2 are
    // 0.
    EXPECT_TRUE(std::isfinite(d.aKLL) && std::isfinite(d.aKLM) && std::isfinite(d.aLMM))
        << "IZP = " << c.IZP;
  }
  // Sodium: one 3s electron, so no LMM pair, but KLM from the yield formula.
  const DecayRates na = decayFor(11, 10.7f);
  const double klm = (1 / 0.023 - 1) * 6 * wide(na.r3p) * 0.882 / (8 * 1);
  expectRelative(na.aKLM, klm);
}

TEST(ScaleRateConstantsTest, CrossSectionsPerVacancyOfTheReceivingSubshell) {
  // Every input gets a different value, so a swapped index or field shows up as a mismatch.
  CrossSectionSet set;
  for (size_t i = 0; i < 6; ++i) {
    set.capture[i] = 10.0f + static_cast<float>(i);
    set.ionization[i] = 20.0f + static_cast<float>(i);
  }
  for (size_t i = 0; i < 14; ++i) set.excitation[i] = 30.0f + static_cast<float>(i);
  const DecayRates decay{1.5e3f, 2.5e1f, 7.5e2f, 3.5e2f, 4.0e4f, 6.0e3f, 9.0e2f};
  RateConstants rates;
  rates.omegaK = 0.34f;
  rates.omegaL = 0.0063f;
  const float dens = 0.006023f / 12.011f;
  scaleRateConstants(dens, set, decay, rates);

  struct Field {
    float RateConstants::*field;
    float value;
    // Divisor that turns a cross section into a rate per vacancy: cap2p becomes 12 * dens / 6 = 2
    // * dens. Ionization fills no bound subshell, so its divisor is 1.
    float capacity;
  };
  const Field fields[] = {
      {&RateConstants::cap1s, set.capture[0], 2},      {&RateConstants::cap2s, set.capture[1], 2},
      {&RateConstants::cap2p, set.capture[2], 6},      {&RateConstants::cap3s, set.capture[3], 2},
      {&RateConstants::cap3p, set.capture[4], 6},      {&RateConstants::cap3d, set.capture[5], 10},
      {&RateConstants::ion1s, set.ionization[0], 1},   {&RateConstants::ion2s, set.ionization[1], 1},
      {&RateConstants::ion2p, set.ionization[2], 1},   {&RateConstants::ion3s, set.ionization[3], 1},
      {&RateConstants::ion3p, set.ionization[4], 1},   {&RateConstants::ion3d, set.ionization[5], 1},
      {&RateConstants::exc1s2s, set.excitation[0], 2}, {&RateConstants::exc1s2p, set.excitation[1], 6},
      {&RateConstants::exc1s3s, set.excitation[2], 2}, {&RateConstants::exc1s3p, set.excitation[3], 6},
      {&RateConstants::exc1s3d, set.excitation[4], 10}, {&RateConstants::exc2s3s, set.excitation[5], 2},
      {&RateConstants::exc2s3p, set.excitation[6], 6}, {&RateConstants::exc2s3d, set.excitation[7], 10},
      {&RateConstants::exc2p3s, set.excitation[8], 2}, {&RateConstants::exc2p3p, set.excitation[9], 6},
      {&RateConstants::exc2p3d, set.excitation[10], 10}, {&RateConstants::exc2s2p, set.excitation[11], 6},
      {&RateConstants::exc3s3p, set.excitation[12], 6}, {&RateConstants::exc3p3d, set.excitation[13], 10},
  };
  for (const Field& f : fields)
    EXPECT_FLOAT_EQ(rates.*f.field, f.value * dens / f.capacity) << "value " << f.value;

  EXPECT_FLOAT_EQ(rates.rad2p1s, dens * decay.r2p1s);
  // The dex fields add the reverse of the matching excitation to the radiative decay, using the
  // excitation constant after its division by capacity. The exc fields must therefore be computed
  // first.
  EXPECT_FLOAT_EQ(rates.dex3s2p, dens * decay.r3s2p + rates.exc2p3s);
  EXPECT_FLOAT_EQ(rates.dex3p1s, 0.882f * dens * decay.r3p + rates.exc1s3p);
  EXPECT_FLOAT_EQ(rates.dex3p2s, 0.118f * dens * decay.r3p + rates.exc2s3p);
  EXPECT_FLOAT_EQ(rates.dex3d2p, dens * decay.r3d2p + rates.exc2p3d);
  EXPECT_FLOAT_EQ(rates.augKLL, dens * decay.aKLL);
  EXPECT_FLOAT_EQ(rates.augKLM, dens * decay.aKLM);
  EXPECT_FLOAT_EQ(rates.augLMM, dens * decay.aLMM);
  // Scaling must leave the yields looked up earlier untouched.
  EXPECT_EQ(rates.omegaK, 0.34f);
  EXPECT_EQ(rates.omegaL, 0.0063f);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stopping/stopping_model.h"
#include "stopping/stopping_power.h"

namespace {

Ion ionOf(int Z) { return {Z, elementData(Z).A}; }

double electronic(int Z1, int Z2, double E, const StoppingOptions& options = {}) {
  return stoppingPower(ionOf(Z1), Z2, E, options)->electronic;
}

// ICRU Report 73 (C, Ar ions) and its iron table: S_ref in MeV/(mg/cm²) and the deviation of
// the model from it that the model document states (in %, rounded to 0.1).
struct Reference {
  int Z1, Z2;
  double E, S, deviation;
};
const Reference kReferences[] = {
    {6, 6, 1, 6.077, -4.7},     {6, 6, 10, 1.447, -0.1},     {6, 6, 100, 0.2313, 1.2},    {6, 6, 1000, 0.0710, -1.2},
    {18, 6, 1, 25.06, 3.6},     {18, 6, 10, 11.95, -6.2},    {18, 6, 30, 5.326, -2.5},    {18, 6, 100, 2.082, 1.2},
    {18, 6, 1000, 0.6468, -1.1}, {18, 29, 10, 8.002, -7.2},  {18, 29, 100, 1.578, -0.1},  {18, 29, 1000, 0.5121, -1.6},
    {18, 79, 1, 7.056, 0.0},    {18, 79, 10, 5.031, -1.2},   {18, 79, 30, 2.712, -1.9},   {18, 79, 100, 1.192, -0.9},
    {18, 79, 1000, 0.4070, -1.7}, {26, 6, 1, 38.42, -0.7},   {26, 6, 10, 23.68, -12.1},   {26, 6, 30, 11.42, -9.4},
    {26, 6, 100, 4.396, -0.7},  {26, 6, 1000, 1.361, -1.1},  {26, 29, 10, 15.45, -11.1},  {26, 29, 100, 3.354, -2.4},
    {26, 29, 1000, 1.079, -1.6},
};

TEST(StoppingPower, ReproducesTheModelsDeviationsFromTheIcru73Tables) {
  for (const Reference& r : kReferences) {
    const double deviation = 100.0 * (electronic(r.Z1, r.Z2, r.E) / r.S - 1.0);
    EXPECT_NEAR(deviation, r.deviation, 0.2) << "Z1 " << r.Z1 << " in Z2 " << r.Z2 << " at " << r.E << " MeV/u";
  }
}

// The blend windows of the model document (rounded to MeV/u) for ions from C to U; across
// both ends the stopping power and its slope d ln S/d ln E are continuous, in a light and a
// heavy target.
TEST(StoppingPower, BlendWindowsAndContinuityOfValueAndSlope) {
  struct Window {
    int Z1;
    double low, high;
  };
  const Window windows[] = {{6, 8, 30},   {10, 8, 30},   {18, 8, 31},   {26, 12, 52}, {36, 19, 84},
                            {54, 33, 160}, {79, 57, 326}, {82, 61, 353}, {92, 72, 462}};
  const double h = 1.0e-4;
  for (const Window& window : windows) {
    const BlendWindow blend = blendWindow(window.Z1);
    EXPECT_NEAR(blend.low, window.low, 0.5) << window.Z1;
    EXPECT_NEAR(blend.high, window.high, 0.5) << window.Z1;
    for (const int Z2 : {6, 79}) {
      for (const double E : {blend.low, blend.high}) {
        const double below = std::log(electronic(window.Z1, Z2, E * std::exp(-h)));
        const double at = std::log(electronic(window.Z1, Z2, E));
        const double above = std::log(electronic(window.Z1, Z2, E * std::exp(h)));
        EXPECT_NEAR(above - at, at - below, 1.0e-3 * h) << "Z1 " << window.Z1 << " Z2 " << Z2 << " at " << E;
        EXPECT_NEAR((above - at) / h, (at - below) / h, 1.0e-3) << "Z1 " << window.Z1 << " Z2 " << Z2 << " at " << E;
      }
    }
  }
}

// Every ion in every element on 200 energies from 0.01 to 1000 MeV/u.
TEST(StoppingPower, PositiveAndFiniteForEveryIonTargetAndEnergy) {
  int failures = 0;
  for (int Z1 = 1; Z1 <= 92; ++Z1) {
    for (int i = 0; i < 200; ++i) {
      const double E = kLowestStoppingEnergy * std::pow(10.0, 5.0 * i / 199.0);
      for (int Z2 = 1; Z2 <= 92; ++Z2) {
        const auto S = stoppingPower(ionOf(Z1), Z2, std::min(E, kHighestStoppingEnergy));
        const bool good = S && std::isfinite(S->electronic) && S->electronic > 0.0 && std::isfinite(S->nuclear) &&
                          S->nuclear > 0.0;
        if (!good && ++failures <= 10) ADD_FAILURE() << "Z1 " << Z1 << " Z2 " << Z2 << " at " << E << " MeV/u";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// The charge option acts only where the Bethe branch has weight: below the window all agree;
// above it each scales the bare ion's stopping by about (z/Z1)² (the stopping number depends
// little on z), where Pierce–Blann's and Hubert's charges stay below Z1.
TEST(StoppingPower, EffectiveChargeOptionsActInTheBetheBranchOnly) {
  const StoppingOptions bare{EffectiveCharge::kBare};
  const StoppingOptions hubert{EffectiveCharge::kHubert};
  for (const int Z2 : {4, 6, 79}) {
    EXPECT_EQ(electronic(54, Z2, 20.0, bare), electronic(54, Z2, 20.0));
    EXPECT_EQ(electronic(54, Z2, 20.0, hubert), electronic(54, Z2, 20.0));
    for (const double E : {200.0, 1000.0}) {
      const double bareS = electronic(54, Z2, E, bare);
      const double pb = pierceBlannCharge(54, speedAt(E).v) / 54.0;
      const double hu = hubertCharge(54, Z2, E) / 54.0;
      EXPECT_LT(pb, 1.0);
      EXPECT_LT(hu, 1.0);
      EXPECT_NEAR(electronic(54, Z2, E) / bareS, pb * pb, 0.02 * (1.0 - pb * pb) + 1.0e-4) << Z2 << " " << E;
      EXPECT_NEAR(electronic(54, Z2, E, hubert) / bareS, hu * hu, 0.02 * (1.0 - hu * hu) + 1.0e-4) << Z2 << " " << E;
    }
  }
}

// ICRU 90's I = 81 eV lowers the Bethe stopping of carbon by the change of ln I over the
// stopping number, and leaves other elements and the low-energy branch alone.
TEST(StoppingPower, GraphiteOptionChangesCarbonsMeanExcitationEnergy) {
  const StoppingOptions icru90{EffectiveCharge::kPierceBlann, true};
  EXPECT_EQ(electronic(18, 6, 1.0, icru90), electronic(18, 6, 1.0));
  EXPECT_EQ(electronic(18, 13, 100.0, icru90), electronic(18, 13, 100.0));
  const double ratio = electronic(1, 6, 100.0, icru90) / electronic(1, 6, 100.0);
  // Proton at 100 MeV in carbon: L is about 7.8, so ΔL/L = −ln(81/78)/7.8.
  EXPECT_NEAR(ratio - 1.0, -std::log(81.0 / 78.0) / 7.8, 3.0e-4);
}

// Bragg's rule: the mass-fraction-weighted mean of the elements' stopping per mass, for the
// electronic and the nuclear term; mass parts are normalised.
TEST(StoppingPower, CompoundsFollowBraggsRule) {
  const Ion krypton = ionOf(36);
  for (const double E : {0.05, 3.0, 50.0}) {
    const StoppingPower carbon = *stoppingPower(krypton, 6, E);
    const StoppingPower gold = *stoppingPower(krypton, 79, E);
    const auto mixture = stoppingCase(krypton, {{6, 3.0}, {79, 1.0}});
    ASSERT_TRUE(mixture);
    const StoppingPower compound = *stoppingPower(*mixture, E);
    EXPECT_NEAR(compound.electronic, 0.75 * carbon.electronic + 0.25 * gold.electronic, 1.0e-12 * carbon.electronic);
    EXPECT_NEAR(compound.nuclear, 0.75 * carbon.nuclear + 0.25 * gold.nuclear, 1.0e-12 * carbon.nuclear);
  }
}

// Nuclear stopping is a small term from some MeV/u on, largest for the heaviest ions in light
// targets: U in C at 1 MeV/u about 1 %.
TEST(StoppingPower, NuclearStoppingIsSmallAtMeVEnergies) {
  const StoppingPower uranium = *stoppingPower(ionOf(92), 6, 1.0);
  EXPECT_GT(uranium.nuclear / uranium.electronic, 0.005);
  EXPECT_LT(uranium.nuclear / uranium.electronic, 0.02);
  for (const auto& [Z1, Z2] : {std::pair{6, 6}, {18, 79}, {26, 29}}) {
    const StoppingPower S = *stoppingPower(ionOf(Z1), Z2, 10.0);
    EXPECT_LT(S.nuclear / S.electronic, 1.0e-3) << Z1 << " in " << Z2;
  }
}

TEST(StoppingPower, RefusesInputsOutsideTheModel) {
  EXPECT_FALSE(stoppingPower(Ion{0, 1.0}, 6, 1.0));
  EXPECT_FALSE(stoppingPower(Ion{93, 238.0}, 6, 1.0));
  EXPECT_FALSE(stoppingPower(Ion{6, 0.0}, 6, 1.0));
  EXPECT_FALSE(stoppingPower(Ion{6, NAN}, 6, 1.0));
  EXPECT_FALSE(stoppingPower(ionOf(6), 0, 1.0));
  EXPECT_FALSE(stoppingPower(ionOf(6), 93, 1.0));
  EXPECT_FALSE(stoppingPower(ionOf(6), 6, 0.0099));
  EXPECT_FALSE(stoppingPower(ionOf(6), 6, 1000.1));
  EXPECT_FALSE(stoppingPower(ionOf(6), 6, NAN));
  EXPECT_FALSE(stoppingCase(ionOf(6), {}));
  EXPECT_FALSE(stoppingCase(ionOf(6), {{6, 1.0}, {79, 0.0}}));
  EXPECT_FALSE(stoppingCase(ionOf(6), {{6, 1.0}, {79, -0.5}}));
  EXPECT_TRUE(stoppingPower(ionOf(6), 6, kLowestStoppingEnergy));
  EXPECT_TRUE(stoppingPower(ionOf(6), 6, kHighestStoppingEnergy));
}

}  // namespace

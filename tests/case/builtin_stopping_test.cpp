/*
 * Checks the built-in stopping tables against direct integration of the same model, then the
 * inputs for which there is no exit energy or no result at all, and last the names of the
 * effective charges. A result has two levels: the outer optional is empty for refused input, while
 * exitEnergy alone is empty when the projectile does not get through.
 */
#include "case/builtin_stopping.h"

#include <gtest/gtest.h>

namespace {

// A target of one element with weight 1; the dereference requires that the model accepts the
// combination.
StoppingCase caseOf(int Z1, double A1, int Z2) {
  return *builtinStoppingCase(Z1, A1, {{Z2, 1.0}}, EffectiveCharge::kPierceBlann);
}

// The chords' range and exit energy against the model's direct integrals, and the rows the
// calculation follows: from the last row below nine tenths of the exit energy to the incident one.
TEST(BuiltinStopping, RangeExitEnergyAndRowsOfTheChords) {
  struct Passage {
    int Z1;
    double A1;
    int Z2;
    double energy, thickness;
  };
  const Passage passages[] = {{36, 83.91, 6, 20.0, 5.0}, {92, 238.05, 79, 500.0, 1000.0}, {6, 12.0, 6, 1.0, 0.5},
                              {1, 1.007, 1, 100.0, 100.0}};
  for (const Passage& p : passages) {
    SCOPED_TRACE(std::to_string(p.Z1) + " in " + std::to_string(p.Z2));
    const StoppingCase stoppingCase = caseOf(p.Z1, p.A1, p.Z2);
    const auto builtin = builtinStopping(stoppingCase, p.energy, p.thickness);
    ASSERT_TRUE(builtin && builtin->exitEnergy);
    EXPECT_NEAR(builtin->range, *csdaRange(stoppingCase, p.energy), 1.0e-4 * builtin->range);
    const double direct = energyAfterThickness(stoppingCase, p.energy, p.thickness)->energy;
    // The tolerance is a thousandth of the energy lost, not of the energy, so a thin target is
    // held to the same relative accuracy.
    EXPECT_NEAR(*builtin->exitEnergy, direct, 1.0e-3 * (p.energy - direct));
    const std::vector<StoppingPoint>& table = builtin->table;
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table.back().energy, static_cast<float>(p.energy));
    // Together these two lines pin the start of the table: exactly one row lies at or below the
    // threshold.
    EXPECT_LE(table[0].energy, 0.9 * *builtin->exitEnergy);
    EXPECT_GT(table[1].energy, 0.9 * *builtin->exitEnergy);
  }
}

TEST(BuiltinStopping, NoExitEnergyBeyondTheRangeOrAtTheModelsLowestEnergy) {
  const StoppingCase krypton = caseOf(36, 83.91, 6);
  // The range is about 49.15, so a thickness of 60 stops the ion: the range is still reported,
  // without an exit energy.
  const auto beyond = builtinStopping(krypton, 20.0, 60.0);
  ASSERT_TRUE(beyond);
  EXPECT_FALSE(beyond->exitEnergy);
  EXPECT_NEAR(beyond->range, 49.15, 0.01);
  // Widening 0.01f gives the float's own value, slightly below the double 0.01, and the range
  // there must be exactly 0.
  const auto lowest = builtinStopping(krypton, static_cast<double>(0.01f), 0.001);
  ASSERT_TRUE(lowest);
  EXPECT_EQ(lowest->range, 0.0);
  EXPECT_FALSE(lowest->exitEnergy);
  EXPECT_FALSE(builtinStopping(krypton, 1500.0, 1.0));
  EXPECT_FALSE(builtinStopping(krypton, 20.0, -1.0));
}

TEST(BuiltinStopping, ChargeNamesReadInAnyLetterCase) {
  for (const EffectiveCharge charge : {EffectiveCharge::kPierceBlann, EffectiveCharge::kHubert, EffectiveCharge::kBare}) {
    EXPECT_EQ(effectiveChargeNamed(effectiveChargeName(charge)), charge);
  }
  EXPECT_EQ(effectiveChargeNamed("Pierce-Blann"), EffectiveCharge::kPierceBlann);
  EXPECT_FALSE(effectiveChargeNamed("zbl"));
}

}  // namespace

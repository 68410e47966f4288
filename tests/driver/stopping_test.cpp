/*
 * Checks how ions lose energy in a thick target when the stopping power is a straight line in
 * energy. `setupStopping` turns that line into a `StoppingModel`, or refuses it; `refreshDue` then
 * decides when the rates are stale, `updateEnergy` lowers the energy and recomputes them, and
 * `finalEnergy` covers the remainder at the end of a run. Thicknesses passed to these calls are in
 * µg/cm², a thousandth of the mg/cm² in which absorption is reckoned.
 */
#include "driver/stopping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "kinetics/rate_constants.h"
#include "kinetics/state_space.h"
#include "tests/support/quiet_reports.h"

namespace {

// The straight stopping line through (10 MeV/u, 4) and (30 MeV/u, 2) for AP = 12.
CalculationInputs workedExample() {
  CalculationInputs p;
  p.projectileZ = 6.0f;
  p.projectileMass = 12.0f;
  p.energy = 20.0f;
  p.erel = 1.0e-4f;
  p.stopping.points = {{10.0f, 4.0f}, {30.0f, 2.0f}};
  return p;
}

// The stopping model of `p` at E, refused lines not read.
StoppingModel modelOf(const CalculationInputs& p, float E) {
  // Inputs that the setup refuses make `value()` throw, so a test fails here instead of going on
  // with an unset model.
  CapturedConsole captured;
  return setupStopping(p, E, captured.console()).value();
}

}  // namespace

TEST(Stopping, WorkedExampleGivesSlopeZeroPointIntervalAndEnergyLoss) {
  const StoppingModel model = modelOf(workedExample(), 20.0f);
  // The line falls by 2 over 20 MeV/u, a slope of -0.1; divided by the mass 12 this is -1/120. It
  // reaches zero at 10 + 4/0.1 = 50 and has the value 3 at 20 MeV/u.
  EXPECT_FLOAT_EQ(model.k, -1.0f / 120.0f);
  EXPECT_FLOAT_EQ(model.E0, 50.0f);
  EXPECT_FLOAT_EQ(model.stp, 3.0f);
  EXPECT_EQ(model.du, 500.0f);
  EXPECT_EQ(model.cq, 4.0f);
  const float E = energyAfter(20.0f, model, 500.0f);
  EXPECT_NEAR(E, 50.0f - 30.0f * std::exp(0.5f / 120.0f), 2.0e-5f);
  // Rough check without the exponential: 3/12 MeV/u per mg/cm² over 0.5 mg/cm² takes off 0.125.
  EXPECT_NEAR(E, 19.875f, 1.0e-3f);
  // The end of a run advances the energy over the thickness since the last refresh.
  EXPECT_NEAR(finalEnergy(20.0f, model, 2000.0f, 1500.0f, 1000.0f), E, 2.0e-5f);
  EXPECT_EQ(finalEnergy(20.0f, model, 2000.0f, 1000.0f, 1000.0f), 20.0f);
  EXPECT_EQ(finalEnergy(20.0f, model, 400.0f, 400.0f, 0.0f), 20.0f) << "du >= tmax: no refresh was possible";
}

TEST(Stopping, WithoutCorrectionTheEnergyNeverMoves) {
  CalculationInputs p = workedExample();
  // With no stopping points the slope is zero and the interval is longer than any thickness used
  // here, so the energy comes back bit for bit, hence the exact comparisons.
  p.stopping.points.clear();
  const StoppingModel model = modelOf(p, 20.0f);
  EXPECT_EQ(model.k, 0.0f);
  EXPECT_EQ(model.E0, 20.0f);
  EXPECT_EQ(model.du, 1.0e9f);
  EXPECT_EQ(energyAfter(20.0f, model, 5.0e4f), 20.0f);
  EXPECT_EQ(finalEnergy(20.0f, model, 5.0e4f, 5.0e4f, 0.0f), 20.0f);
  EXPECT_FALSE(refreshDue(5.0e4f, 0.0f, 7.0f, 7.2f, model));
}

// The absorption thickness is split into m times a power of ten P. The interval in µg/cm² is 5·P
// for m up to 1.5, 10·P up to 3.5, 20·P below 7 and 50·P from 7 on: 80 gives P = 10, m = 8 and so
// 500.
TEST(Stopping, RefreshIntervalIsARoundFractionOfTheAbsorptionThickness) {
  struct Case {
    float AP, E, stp;  // AP·E/stp is the absorption thickness in mg/cm²
    float du;
  };
  const Case cases[] = {
      {12.0f, 20.0f, 3.0f, 500.0f},   // 80: m = 8
      {15.0f, 1.0f, 1.0f, 50.0f},     // 15: m = 1.5 exactly
      {16.0f, 1.0f, 1.0f, 100.0f},    // 16: 1.5 < m <= 3.5
      {35.0f, 1.0f, 1.0f, 100.0f},    // 35: m = 3.5 exactly
      {69.0f, 1.0f, 1.0f, 200.0f},    // 69: m < 7
      {7.0f, 1.0f, 1.0f, 50.0f},      // 7: r < 1, P = 1, m = 7
      {1.0f, 1.0f, 4.0f, 1.0f},       // 0.25: r < 0, P = 0.1, m = 2.5
      {3.1623f, 1.0f, 10.0f, 1.0f},   // 0.316: r = -0.5, P = 0.1, m = 3.16
      {84.0f, 20.0f, 26.25f, 200.0f}, // 64: m = 6.4
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(refreshInterval(c.AP, c.E, c.stp), c.du) << c.AP * c.E / c.stp;
  }
  // An absorption thickness beyond the float range (the logarithm infinite) gives an interval
  // beyond any target, without an integer conversion of infinity.
  EXPECT_GT(refreshInterval(238.0f, 1.0e5f, 1.0e-38f), 1.0e30f);
  // Here the absorption thickness is about 3e-41, below the normal float range. The interval may
  // shrink to zero, but a negative value or NaN fails the comparison.
  EXPECT_GE(refreshInterval(1.0f, 0.01f, 3.0e38f), 0.0f);
}

TEST(Stopping, ChargeSensitivityByProjectileAndTolerance) {
  struct Case {
    float ZP, erel, cq;
  };
  // Both limits are inclusive: ZP = 20 at 1e-4 still gets 4, while ZP = 21 or a tolerance of 2e-4
  // drops it to 2. Above 40 even a tight tolerance gives 1.
  const Case cases[] = {{20.0f, 1.0e-4f, 4.0f}, {20.0f, 2.0e-4f, 2.0f}, {21.0f, 1.0e-4f, 2.0f},
                        {40.0f, 1.0e-3f, 1.0f}, {41.0f, 1.0e-5f, 1.0f}, {41.0f, 1.0e-3f, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(chargeSensitivity(c.ZP, c.erel), c.cq) << c.ZP << " " << c.erel;
}

TEST(Stopping, RefreshIsDueAfterOneIntervalOrOneChargeStepOfSensitivity) {
  StoppingModel model;
  model.du = 500.0f;
  model.cq = 2.0f;
  struct Case {
    float X, Xu, Qu, Qmean;
    bool due;
  };
  // The interval counts from the last refresh, so 1100 - 600 = 500 is due. At 400 only the charge
  // can trigger: a shift of 0.5 times the sensitivity 2 makes one full step in either direction,
  // 0.49 does not.
  const Case cases[] = {{499.0f, 0.0f, 20.0f, 20.0f, false}, {500.0f, 0.0f, 20.0f, 20.0f, true},
                        {1100.0f, 600.0f, 20.0f, 20.0f, true}, {1000.0f, 600.0f, 20.0f, 20.49f, false},
                        {1000.0f, 600.0f, 20.0f, 20.5f, true}, {1000.0f, 600.0f, 20.0f, 19.5f, true}};
  for (const Case& c : cases) EXPECT_EQ(refreshDue(c.X, c.Xu, c.Qu, c.Qmean, model), c.due) << c.X << " " << c.Qmean;
}

TEST(Stopping, RefreshLowersTheEnergyAndRebuildsRatesWithTheNuclearCharge) {
  CalculationInputs p = workedExample();
  p.projectileCharge = 4.0f;
  p.targetZ = 6.0f;
  p.targetMass = 12.01f;
  p.targetDensity = 2.0f;
  const StoppingModel model = modelOf(p, 20.0f);
  PhysicsRecords physics;
  physics.collision = {p.projectileZ, p.targetZ, 20.0f, {}};
  physics.atom = neutralOccupations(6);
  lookupYields(p.projectileZ, physics.rates);
  PopulationVector Y{};
  initPopulations(Y, 2);
  // The means are taken from Y, so Y must be filled first; its argument 2 equals the atomic number
  // less the charge, 6 - 4.
  computeMeanPopulations(Y, physics.collision.mean);

  QuietReports quiet;
  float E = 20.0f;
  EXPECT_TRUE(updateEnergy(E, p, model, 500.0f, physics, quiet.reports));
  EXPECT_EQ(E, energyAfter(20.0f, model, 500.0f));
  EXPECT_EQ(physics.collision.energy, E) << "cross sections computed at the new energy";
  EXPECT_TRUE(quiet.captured.finished().ends_with("\r\nRadiative and Auger yields\r\n"));
  // The decay rates of a refresh use Zr = ZP, whatever the effective charge of the 1s group.
  const DecayRates decay = decayRates(p.projectileZ, E, p.targetMass, p.targetDensity, physics.atom, physics.rates);
  // Exact equality holds only if the factors are combined in the same order, because float
  // rounding depends on it.
  EXPECT_EQ(physics.rates.rad2p1s, 0.006023f / p.targetMass * decay.r2p1s);
  EXPECT_GT(physics.rates.ion1s, 0.0f);
}

TEST(Stopping, StoppingPowerNotPositiveAtTheIncidentEnergyIsRefusedWithItsValue) {
  const CalculationInputs p = workedExample();
  // The line reaches zero at 50 MeV/u: negative beyond, zero exactly there.
  for (const float E : {60.0f, 50.0f}) {
    CapturedConsole captured;
    EXPECT_FALSE(setupStopping(p, E, captured.console()).has_value()) << E;
    // Multiplying before dividing keeps both values exact: 50·(-2)/20 = -5 gives -1 at 60 MeV/u,
    // and 50 MeV/u gives exactly 0. The printed text can then match.
    const float stp = 4.0f + (E - 10.0f) * (2.0f - 4.0f) / (30.0f - 10.0f);
    CapturedConsole expected;
    expected.console().writeFree({" "});
    expected.console().writeFree({" "});
    expected.console().writeFree({" stp=", stp});
    expected.console().writeFree({" problem with stopping power values, end of calculation"});
    EXPECT_EQ(captured.shown(), expected.shown()) << E;
  }
}

TEST(Stopping, IonsSlowedBelowTheModelsRangeStopTheRefreshBeforeAnyCrossSection) {
  const CalculationInputs p = workedExample();
  const StoppingModel model = modelOf(p, 20.0f);
  // 50 − 30·exp(x/120 mg/cm²) reaches 0 near 61 mg/cm².
  EXPECT_LT(energyAfter(20.0f, model, 7.0e4f), 0.0f);
  PhysicsRecords physics;
  QuietReports quiet;
  float E = 20.0f;
  // 70 mg/cm² is past the point where the energy reaches zero: 50 - 30·exp(70/120) is about -3.8.
  // The refresh must return false and leave the default record as it was, which the last check
  // reads from its energy.
  EXPECT_FALSE(updateEnergy(E, p, model, 7.0e4f, physics, quiet.reports));
  const std::string shown = quiet.captured.shown();
  EXPECT_TRUE(shown.starts_with(" \r\n energy after the stopping-power correction E=")) << shown;
  EXPECT_TRUE(shown.ends_with(
      " (MeV/u)\r\n the ions have practically stopped (E below 0.01 MeV/u), end of calculation"))
      << shown;
  EXPECT_EQ(physics.collision.energy, 0.0f) << "no cross section computed";
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stopping/energy_loss.h"

namespace {

StoppingCase caseOf(int Z1, int Z2) { return *stoppingCase({Z1, elementData(Z1).A}, {{Z2, 1.0}}); }

double totalStopping(const StoppingCase& c, double E) { return stoppingPower(c, E)->total(); }

// An independent integration of dE/dx = −S(E)/A: classical RK4 in the thickness, 4000 steps.
double rungeKuttaEnergy(const StoppingCase& c, double E, double thickness) {
  const int steps = 4000;
  const double h = thickness / steps;
  const auto slope = [&](double energy) { return -energyLossPerU(totalStopping(c, energy), c.ion.A); };
  for (int i = 0; i < steps; ++i) {
    const double k1 = slope(E), k2 = slope(E + 0.5 * h * k1), k3 = slope(E + 0.5 * h * k2), k4 = slope(E + h * k3);
    E += h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
  }
  return E;
}

// How the calculation follows a stopping table: in each segment the stopping power is the chord
// between its rows, S(E) = S1 + s (E − E1), and dE/dx = −S/A is integrated exactly there, so
// S falls as exp(−s x/A) (or E falls linearly for s = 0); the thickness left over at the
// segment's lower row goes on in the segment below.
double chordEnergy(const std::vector<StoppingTableRow>& table, double A, double E, double thickness) {
  size_t i = table.size() - 2;
  while (i > 0 && table[i].energy >= E) --i;
  for (double remaining = thickness;; --i) {
    const StoppingTableRow& low = table[i];
    const StoppingTableRow& high = table[i + 1];
    const double s = (high.stoppingPower - low.stoppingPower) / (high.energy - low.energy);
    const double S = low.stoppingPower + s * (E - low.energy);
    const double after = s == 0.0 ? E - S * remaining / A : low.energy + (S * std::exp(-s * remaining / A) - low.stoppingPower) / s;
    if (after >= low.energy || i == 0) return after;
    remaining -= s == 0.0 ? (E - low.energy) * A / S : A / s * std::log(S / low.stoppingPower);
    E = low.energy;
  }
}

// The table's chords reproduce the direct integration to 0.1 % of the energy lost.
TEST(EnergyLoss, StoppingTableReproducesTheDirectIntegration) {
  struct Passage {
    int Z1, Z2;
    double E, thickness;
  };
  const Passage passages[] = {{92, 6, 11.4, 0.5}, {92, 6, 11.4, 5.0}, {54, 79, 30.0, 20.0},
                              {36, 6, 20.0, 20.0}, {6, 6, 400.0, 5000.0}, {18, 29, 2.0, 5.0}};
  for (const Passage& p : passages) {
    const StoppingCase c = caseOf(p.Z1, p.Z2);
    const auto table = stoppingTable(c, p.E);
    ASSERT_TRUE(table);
    const auto direct = energyAfterThickness(c, p.E, p.thickness);
    ASSERT_TRUE(direct && !direct->stopped);
    const double loss = p.E - direct->energy;
    EXPECT_GT(loss, 0.0);
    EXPECT_NEAR(chordEnergy(*table, c.ion.A, p.E, p.thickness), direct->energy, 1.0e-3 * loss)
        << p.Z1 << " in " << p.Z2 << " at " << p.E << " MeV/u through " << p.thickness << " mg/cm²";
  }
}

// Rows by rising energy from the lowest energy to the incident one, the total stopping power.
TEST(EnergyLoss, StoppingTableRows) {
  const StoppingCase c = caseOf(36, 6);
  const auto table = stoppingTable(c, 20.0, 0.5);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->front().energy, 0.5);
  EXPECT_EQ(table->back().energy, 20.0);
  EXPECT_EQ(table->size(), 162u);  // 1.602 decades at 100 rows per decade, both ends
  for (size_t i = 0; i < table->size(); ++i) {
    EXPECT_EQ((*table)[i].stoppingPower, totalStopping(c, (*table)[i].energy));
    if (i > 0) {
      EXPECT_GT((*table)[i].energy, (*table)[i - 1].energy);
    }
  }
  EXPECT_FALSE(stoppingTable(c, 20.0, 20.0));
  EXPECT_FALSE(stoppingTable(c, 20.0, 0.005));
  EXPECT_FALSE(stoppingTable(c, 1200.0));
}

TEST(EnergyLoss, EnergyAfterThicknessAgreesWithRungeKutta) {
  struct Passage {
    int Z1, Z2;
    double E, thickness;
  };
  const Passage passages[] = {{36, 6, 20.0, 20.0}, {92, 79, 11.4, 10.0}, {1, 13, 100.0, 3000.0}, {18, 6, 1.0, 1.0}};
  for (const Passage& p : passages) {
    const StoppingCase c = caseOf(p.Z1, p.Z2);
    const auto after = energyAfterThickness(c, p.E, p.thickness);
    ASSERT_TRUE(after && !after->stopped);
    EXPECT_NEAR(after->energy, rungeKuttaEnergy(c, p.E, p.thickness), 1.0e-7 * p.E) << p.Z1 << " in " << p.Z2;
  }
}

// The ranges at several energies in one pass, in the order asked: each that of csdaRange alone
// to about 1e-6, one energy's exactly, none outside the model's energies.
TEST(EnergyLoss, RangesInOnePassAreTheRangesOneByOne) {
  const std::vector<double> energies = {11.4, 0.01, 1000.0, 0.02, 2000.0, 3.0, 0.5, 11.4, 0.011};
  for (const auto& [Z1, Z2] : {std::pair{92, 6}, {36, 79}, {2, 1}}) {
    const StoppingCase c = caseOf(Z1, Z2);
    const std::vector<std::optional<double>> ranges = csdaRanges(c, energies);
    ASSERT_EQ(ranges.size(), energies.size());
    for (size_t i = 0; i < energies.size(); ++i) {
      const std::optional<double> alone = csdaRange(c, energies[i]);
      ASSERT_EQ(ranges[i].has_value(), alone.has_value()) << energies[i];
      if (alone) {
        EXPECT_NEAR(*ranges[i], *alone, 2.0e-6 * *alone) << Z1 << " in " << Z2 << " at " << energies[i];
      }
    }
    EXPECT_EQ(csdaRanges(c, {11.4})[0], csdaRange(c, 11.4));
  }
}

// The energy after R(E1) − R(E2) is E2; after a little more than R(E1) the ion has stopped. (The
// two integrals step through ln E on different grids; the jump of ZBL's s(ε) at ε = 30 limits
// their agreement at low energy to some 10⁻⁶.)
TEST(EnergyLoss, RangeAndEnergyAfterThicknessAgree) {
  for (const auto& [Z1, Z2] : {std::pair{92, 6}, {36, 79}, {2, 1}}) {
    const StoppingCase c = caseOf(Z1, Z2);
    for (const auto& [E1, E2] : {std::pair{11.4, 3.0}, {500.0, 0.1}, {0.5, 0.02}}) {
      const double thickness = *csdaRange(c, E1) - *csdaRange(c, E2);
      const auto after = energyAfterThickness(c, E1, thickness);
      ASSERT_TRUE(after);
      EXPECT_FALSE(after->stopped);
      EXPECT_NEAR(after->energy, E2, 1.0e-5 * E2) << Z1 << " in " << Z2 << " from " << E1;
    }
    const auto stopped = energyAfterThickness(c, 50.0, 1.001 * *csdaRange(c, 50.0));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_EQ(stopped->energy, kLowestStoppingEnergy);
    EXPECT_EQ(energyAfterThickness(c, 50.0, 0.0)->energy, 50.0);
  }
  const StoppingCase c = caseOf(6, 6);
  EXPECT_FALSE(energyAfterThickness(c, 50.0, -1.0));
  EXPECT_FALSE(energyAfterThickness(c, 2000.0, 1.0));
  EXPECT_FALSE(csdaRange(c, 0.001));
}

}  // namespace

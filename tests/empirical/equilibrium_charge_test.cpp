#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "empirical/equilibrium_charge.h"

namespace {

constexpr std::string_view kSolidFit = "Schiwietz-Grande 2001, solids";
constexpr std::string_view kGasFit = "Schiwietz-Grande 2001, gases";
constexpr std::string_view kBaronFit = "Baron 1993, carbon foils";

const EquilibriumFormula& formulaNamed(std::string_view name) {
  for (const EquilibriumFormula& formula : equilibriumFormulas()) {
    if (formula.name == name) {
      return formula;
    }
  }
  throw std::invalid_argument(std::string(name));
}

std::vector<std::string_view> namesOf(const EmpiricalCharges& charges) {
  std::vector<std::string_view> names;
  for (const ChargeEstimate& estimate : charges.estimates) {
    names.push_back(estimate.name);
  }
  return names;
}

// U at 11.4 MeV/u behind carbon (the energy of the foil stripper after the UNILAC Alvarez
// section): the project's issue quotes 70.8 to 73.5 for the Schiwietz-Grande solid fit and the
// Baron fit, within 70.8 to 74.8 for the empirical formulas in use. Without Baron's correction
// for Z1 > 54 his formula gives 75.4 here.
TEST(EmpiricalChargesTest, UraniumBehindCarbonAt11_4MeVPerU) {
  const EmpiricalCharges charges = empiricalCharges({92, 6, 11.4, TargetPhase::solid});
  ASSERT_EQ(namesOf(charges), (std::vector<std::string_view>{kSolidFit, kBaronFit}));
  const ChargeEstimate& solid = charges.estimates[0];
  const ChargeEstimate& baron = charges.estimates[1];
  EXPECT_NEAR(solid.meanCharge, 70.8, 0.1);
  EXPECT_NEAR(baron.meanCharge, 73.5, 0.1);
  EXPECT_EQ(solid.source, "G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods B 175-177 (2001) 125");
  EXPECT_EQ(baron.source, "E. Baron et al., Nucl. Instrum. Methods A 328 (1993) 177");
  EXPECT_FALSE(solid.width.has_value());
  ASSERT_TRUE(baron.width.has_value());
  EXPECT_GT(*baron.width, 1.5);  // the measured distributions span several charge states
  EXPECT_LT(*baron.width, 3.5);
  ASSERT_TRUE(charges.band.has_value());
  EXPECT_EQ(charges.band->lowest, solid.meanCharge);
  EXPECT_EQ(charges.band->highest, baron.meanCharge);
}

// U at 1.4 MeV/u in nitrogen: the UNILAC gas stripper delivers U28+ as its most abundant
// charge state, so the equilibrium mean charge lies near 28.
TEST(EmpiricalChargesTest, UraniumInNitrogenAt1_4MeVPerU) {
  const EmpiricalCharges charges = empiricalCharges({92, 7, 1.4, TargetPhase::gas});
  ASSERT_EQ(namesOf(charges), std::vector<std::string_view>{kGasFit});
  EXPECT_NEAR(charges.estimates[0].meanCharge, 28.0, 1.0);
  ASSERT_TRUE(charges.band.has_value());
  EXPECT_EQ(charges.band->lowest, charges.band->highest);
}

TEST(EmpiricalChargesTest, OnlyTheFormulasWhoseDomainHoldsTheSystemApply) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    ChargeSystem system;
    std::vector<std::string_view> names;
  };
  const Case cases[] = {
      {{18, 6, 1.0, TargetPhase::solid}, {kSolidFit, kBaronFit}},
      {{92, 79, 11.4, TargetPhase::solid}, {kSolidFit}},      // Baron: carbon only
      {{92, 6, 11.4, TargetPhase::gas}, {kGasFit}},           // carbon vapour is no foil
      {{1, 1, 500.0, TargetPhase::gas}, {kGasFit}},           // hydrogen: no turning velocity
      {{1, 79, 100.0, TargetPhase::solid}, {}},               // past the solid fit's turning velocity
      {{1, 18, 100.0, TargetPhase::gas}, {}},                 // past the gas fit's turning velocity
      {{1, 6, 100.0, TargetPhase::solid}, {kBaronFit}},       // Baron has no upper energy
      {{0, 6, 11.4, TargetPhase::solid}, {}},
      {{93, 6, 11.4, TargetPhase::solid}, {}},
      {{92, 0, 11.4, TargetPhase::solid}, {}},
      {{92, 93, 11.4, TargetPhase::gas}, {}},
      {{92, 6, 0.0, TargetPhase::solid}, {}},
      {{92, 6, -1.0, TargetPhase::solid}, {}},
      {{92, 6, nan, TargetPhase::solid}, {}},
      {{92, 6, infinity, TargetPhase::solid}, {}},
  };
  for (const Case& c : cases) {
    const EmpiricalCharges charges = empiricalCharges(c.system);
    const std::string label = "Z1 " + std::to_string(c.system.Z1) + " Z2 " + std::to_string(c.system.Z2) + " at " +
                              std::to_string(c.system.energy) + " MeV/u";
    EXPECT_EQ(namesOf(charges), c.names) << label;
    EXPECT_EQ(charges.band.has_value(), !c.names.empty()) << label;
  }
}

// Every formula inside its domain: 0 ≤ q̄ ≤ Z1, q̄ not falling with energy, near 0 for slow
// ions and near Z1 at 1 GeV/u (or the domain's end), where Baron's factor for Z1 > 54 holds
// U at 0.975·Z1 and the solid fit's target factor U in gold alike; a width, where given, is
// at most 0.5·√q̄ and vanishes for bare ions.
TEST(EquilibriumFormulasTest, MeanChargeRisesFromZeroToZ1WithEnergy) {
  struct Case {
    std::string_view formula;
    int32_t Z2;
    TargetPhase phase;
  };
  const Case cases[] = {
      {kSolidFit, 4, TargetPhase::solid},  {kSolidFit, 6, TargetPhase::solid}, {kSolidFit, 79, TargetPhase::solid},
      {kGasFit, 1, TargetPhase::gas},      {kGasFit, 7, TargetPhase::gas},     {kGasFit, 54, TargetPhase::gas},
      {kBaronFit, 6, TargetPhase::solid},
  };
  for (const Case& c : cases) {
    const EquilibriumFormula& formula = formulaNamed(c.formula);
    for (const int32_t Z1 : {1, 2, 6, 18, 36, 54, 55, 82, 92}) {
      const std::string label = std::string(c.formula) + ", Z1 " + std::to_string(Z1) + " Z2 " + std::to_string(c.Z2);
      double previous = 0.0;
      for (double energy = 1e-4; energy <= 1000.0; energy *= 1.2) {
        const ChargeSystem system{Z1, c.Z2, energy, c.phase};
        if (!applies(formula, system)) {
          continue;
        }
        const EquilibriumCharge charge = formula.evaluate(system);
        EXPECT_GE(charge.mean, 0.0) << label << " at " << energy;
        EXPECT_LE(charge.mean, Z1) << label << " at " << energy;
        EXPECT_GE(charge.mean, previous - 1e-12 * Z1) << label << " at " << energy;
        if (energy < 2e-4) {
          EXPECT_LT(charge.mean, 0.05 * Z1) << label;
        }
        if (charge.width) {
          EXPECT_GE(*charge.width, 0.0) << label << " at " << energy;
          EXPECT_LE(*charge.width, 0.5 * std::sqrt(charge.mean)) << label << " at " << energy;
        }
        previous = charge.mean;
      }
      EXPECT_GT(previous, 0.97 * Z1) << label << ": the fastest ions in the domain";
    }
  }
  const EquilibriumCharge bare = formulaNamed(kBaronFit).evaluate({6, 6, 1e4, TargetPhase::solid});
  EXPECT_NEAR(bare.mean, 6.0, 1e-9);
  EXPECT_NEAR(bare.width.value(), 0.0, 1e-4);
}

// The Schiwietz-Grande domains end where the fitted target factor turns the mean charge down:
// for U in gold (near 1.5 GeV/u) and a proton in xenon (near 9 MeV/u), q̄ is at its largest
// at the domain's highest energy.
TEST(EquilibriumFormulasTest, SchiwietzGrandeDomainsEndAtTheTurningVelocity) {
  struct Case {
    std::string_view formula;
    int32_t Z1, Z2;
    TargetPhase phase;
  };
  for (const Case& c : {Case{kSolidFit, 92, 79, TargetPhase::solid}, Case{kGasFit, 1, 54, TargetPhase::gas}}) {
    const EquilibriumFormula& formula = formulaNamed(c.formula);
    const double top = formula.domain.energies(c.Z1, c.Z2).highest;
    ASSERT_TRUE(std::isfinite(top)) << c.formula;
    const auto charge = [&](double energy) { return formula.evaluate({c.Z1, c.Z2, energy, c.phase}).mean; };
    EXPECT_LT(charge(top), c.Z1) << c.formula << ": the turn lies below the clamp";
    EXPECT_LT(charge(0.97 * top), charge(top)) << c.formula;
    EXPECT_LT(charge(1.03 * top), charge(top)) << c.formula;
  }
}

}  // namespace

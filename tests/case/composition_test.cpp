/*
 * Turns chemical formulas and lists of mass fractions into compositions and checks their atom
 * fractions, mass fractions and masses, then does the same for the table of named materials. Both
 * routes return either a Composition or a Problem: valueOf unwraps the first, and the tests of
 * refused input check how the second's message begins. The materials test sends each entry through
 * one of these two routes, so an entry that cannot be read fails here.
 */
#include "case/composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/materials.h"
#include "case/quantities.h"
#include "tests/support/outcome.h"

namespace {

// One expected constituent; its position in the list matters as well as its values.
struct Share {
  const char* symbol;
  double atomFraction;
};

void expectShares(const Composition& composition, const std::vector<Share>& shares) {
  // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from indexing
  // past the shorter list.
  ASSERT_EQ(composition.constituents.size(), shares.size());
  for (size_t i = 0; i < shares.size(); ++i) {
    EXPECT_STREQ(composition.constituents[i].element->symbol, shares[i].symbol);
    EXPECT_NEAR(composition.constituents[i].atomFraction, shares[i].atomFraction, 1e-12) << shares[i].symbol;
  }
}

TEST(Composition, FormulasGiveAtomFractionsInTheOrderNamed) {
  // The counts 10 + 8 + 4 make 22 atoms, which every fraction is divided by.
  expectShares(valueOf(formulaComposition("C10H8O4", "formula")), {{"C", 10.0 / 22}, {"H", 8.0 / 22}, {"O", 4.0 / 22}});
  expectShares(valueOf(formulaComposition("Al2O3", "formula")), {{"Al", 0.4}, {"O", 0.6}});
  // A group with its count, and an element named twice.
  expectShares(valueOf(formulaComposition("Ca(OH)2", "formula")), {{"Ca", 0.2}, {"O", 0.4}, {"H", 0.4}});
  // Repeated elements are merged at their first place: C is 1 + 1, H is 3 + 2 + 1 and O is 1, of 9
  // atoms.
  expectShares(valueOf(formulaComposition("CH3CH2OH", "formula")), {{"C", 2.0 / 9}, {"H", 6.0 / 9}, {"O", 1.0 / 9}});
  // Counts need not be whole numbers; here they sum to 1.4.
  expectShares(valueOf(formulaComposition("Ar0.9C0.1H0.4", "formula")),
               {{"Ar", 0.9 / 1.4}, {"C", 0.1 / 1.4}, {"H", 0.4 / 1.4}});
}

TEST(Composition, MeanAtomicMassMassFractionsAndTheMoleculesMass) {
  const Composition water = valueOf(formulaComposition("H2O", "formula"));
  const double H = defaultTargetMass(*elementBySymbol("H")), O = defaultTargetMass(*elementBySymbol("O"));
  // The mean is per atom, hence the division by 3, whereas formulaMass is the mass of the whole
  // formula.
  EXPECT_DOUBLE_EQ(water.meanAtomicMass, (2 * H + O) / 3);
  EXPECT_DOUBLE_EQ(*water.formulaMass, 2 * H + O);
  // Index 1 is oxygen because constituents keep the order of the formula.
  EXPECT_DOUBLE_EQ(water.constituents[1].massFraction, O / (2 * H + O));
}

// A formula of one element is that element: fraction 1 and its mass, exactly.
TEST(Composition, AFormulaOfOneElementIsThatElementExactly) {
  // "Au2" shows that the count cancels: 2/2 is exactly 1, and the mean mass stays that of one
  // atom.
  for (const char* formula : {"C", "Au", "Au2"}) {
    const Composition composition = valueOf(formulaComposition(formula, "formula"));
    ASSERT_EQ(composition.constituents.size(), 1u);
    EXPECT_EQ(composition.constituents[0].atomFraction, 1.0);
    EXPECT_EQ(composition.meanAtomicMass, defaultTargetMass(*composition.constituents[0].element));
  }
}

TEST(Composition, FormulasThatCannotBeReadSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"CXy2", "\"CXy2\" (\"Xy\", which is no element symbol)"},
      {"co2", "\"co2\" (\"c\" where an element symbol (a capital letter) belongs)"},
      {"C0", "\"C0\" (a count that is not a number above 0)"},
      {"(CH2", "\"(CH2\" (a \"(\" that is not closed)"},
      {"CH2)", "\"CH2)\" (\")\" where an element symbol or \"(\" belongs)"},
      {"", "\"\" (no element)"},
  };
  for (const auto& [formula, found] : cases) {
    const auto outcome = formulaComposition(formula, "target.formula");
    ASSERT_TRUE(std::holds_alternative<Problem>(outcome)) << formula;
    // Compares just the start of the message, as long as the expected text, so what follows it may
    // change freely.
    EXPECT_EQ(std::get<Problem>(outcome).message.substr(0, std::string("target.formula: found ").size() +
                                                               std::string(found).size()),
              std::string("target.formula: found ") + found);
  }
}

TEST(Composition, MassFractionsGiveAtomFractionsAndMustSumToOne) {
  const Composition steel = valueOf(massFractionComposition({{"Fe", 0.7, "Fe"}, {"Cr", 0.3, "Cr"}}, "where"));
  // Mass fraction over atomic mass gives relative numbers of atoms: 0.7/55.845 against 0.3/51.996
  // makes iron about 0.685 of the atoms.
  const double Fe = 0.7 / defaultTargetMass(*elementBySymbol("Fe")), Cr = 0.3 / defaultTargetMass(*elementBySymbol("Cr"));
  expectShares(steel, {{"Fe", Fe / (Fe + Cr)}, {"Cr", Cr / (Fe + Cr)}});
  EXPECT_NEAR(steel.constituents[0].massFraction, 0.7, 1e-12);
  // Mass fractions fix the proportions but no formula unit, so there is no formula mass.
  EXPECT_FALSE(steel.formulaMass.has_value());
  // Within the tolerance the fractions are divided by their sum.
  EXPECT_NEAR(valueOf(massFractionComposition({{"Fe", 0.7005, ""}, {"Cr", 0.3, ""}}, "")).constituents[0].massFraction,
              0.7005 / 1.0005, 1e-12);

  // The third member of a fraction is the place a problem with that entry is reported at; problems
  // of the whole list use "m". The fourth case sums to 1, so it is the negative value that is
  // refused. In the first, 0.7 + 0.2 in doubles is 0.8999999999999999, and the message shows it
  // unrounded.
  const std::pair<std::vector<MassFraction>, const char*> refused[] = {
      {{{"Fe", 0.7, "m.Fe"}, {"Cr", 0.2, "m.Cr"}}, "m: found fractions that sum to 0.8999999999999999"},
      {{{"Fe", 0.7, "m.Fe"}, {"Xx", 0.3, "m.Xx"}}, "m.Xx: found \"Xx\", which is no element symbol"},
      {{{"Fe", 0.7, "m.Fe"}, {"fe", 0.3, "m.fe"}}, "m.fe: found a second fraction for Fe"},
      {{{"Fe", 1.2, "m.Fe"}, {"Cr", -0.2, "m.Cr"}}, "m.Cr: found -0.2"},
      {{}, "m: found no fraction"},
  };
  for (const auto& [fractions, message] : refused) {
    const auto outcome = massFractionComposition(fractions, "m");
    ASSERT_TRUE(std::holds_alternative<Problem>(outcome)) << message;
    // rfind from position 0 returns 0 exactly when the text starts with the expected message.
    EXPECT_EQ(std::get<Problem>(outcome).message.rfind(message, 0), 0u) << std::get<Problem>(outcome).message;
  }
}

TEST(Materials, TheTableHoldsTheMaterialsUsersMeetEachAValidComposition) {
  EXPECT_GE(materials().size(), 30u);
  for (const Material& material : materials()) {
    SCOPED_TRACE(material.name);
    // Comparing addresses also catches two entries that share a name, since the lookup could
    // return just one of them.
    EXPECT_EQ(materialNamed(material.name), &material);
    // An empty formula marks a material that is given by mass fractions instead.
    const Outcome<Composition> composition = *material.formula != '\0'
                                                 ? formulaComposition(material.formula, material.name)
                                                 : massFractionComposition(material.massFractions, material.name);
    ASSERT_TRUE(std::holds_alternative<Composition>(composition));
    // A gas stores density 0, because its density depends on pressure and temperature and is
    // worked out by materialDensity.
    EXPECT_EQ(material.phase == Phase::kGas, material.density == 0.0);
    EXPECT_NE(*material.source, '\0');
  }
  // The list mixes letter cases and includes formulas used as names, such as "H2" and "CF4".
  for (const char* name : {"amorphous-carbon", "DLC", "diamond", "polyethylene", "polypropylene", "polystyrene",
                           "Mylar", "KAPTON", "havar", "beryllium", "LiF", "Al2O3", "SiO2", "Si3N4", "SiC", "CsI",
                           "water", "H2", "helium", "N2", "O2", "neon", "argon", "krypton", "xenon", "air", "CH4",
                           "CO2", "CF4", "isobutane", "P10"}) {
    EXPECT_NE(materialNamed(name), nullptr) << name;
  }
  EXPECT_EQ(materialNamed("unobtainium"), nullptr);
}

TEST(Materials, GasDensitiesFollowTheIdealGasLaw) {
  // Nitrogen at 1 atm and 20 °C: 28.014 g/mol · 101325 Pa / (R · 293.15 K) = 1.1646 mg/cm³.
  EXPECT_NEAR(materialDensity(*materialNamed("nitrogen"), kStandardAtmosphere, kRoomTemperature), 1.1646e-3, 1e-7);
  // By ratio to nitrogen, 1.2041/1.1646 · 28.014 g/mol puts air at about 28.96 g/mol.
  EXPECT_NEAR(materialDensity(*materialNamed("air"), kStandardAtmosphere, kRoomTemperature), 1.2041e-3, 1e-7);
  // A solid keeps its tabulated density whatever pressure and temperature are passed.
  EXPECT_EQ(materialDensity(*materialNamed("mylar"), 1.0, 1.0), 1.40);
}

}  // namespace

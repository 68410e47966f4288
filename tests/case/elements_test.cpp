#include "case/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Expected {
  const char* symbol;
  int32_t Z;
  double weight;      // standard atomic weight, u
  int32_t isotope;    // mass number of the most abundant isotope
  double isotopeMass; // u
  double density;     // g/cm³, 0 for none
};

// Figures that beam-time planning uses every day, with the digits the compilations give.
TEST(ElementTable, SpotChecksAgainstTheCompilations) {
  const Expected expected[] = {
      {"H", 1, 1.0080, 1, 1.00782503, 0.0},   {"He", 2, 4.0026, 4, 4.00260325, 0.0},
      {"C", 6, 12.011, 12, 12.0, 2.26},       {"N", 7, 14.007, 14, 14.0030740, 0.0},
      {"Al", 13, 26.982, 27, 26.9815384, 2.699}, {"Si", 14, 28.085, 28, 27.9769265, 2.329},
      {"Ar", 18, 39.95, 40, 39.9623831, 0.0}, {"Ti", 22, 47.867, 48, 47.9479420, 4.506},
      {"Fe", 26, 55.845, 56, 55.9349363, 7.874}, {"Ni", 28, 58.693, 58, 57.9353424, 8.908},
      {"Cu", 29, 63.546, 63, 62.9295977, 8.96}, {"Kr", 36, 83.798, 84, 83.9114977, 0.0},
      {"Ag", 47, 107.87, 107, 106.9050916, 10.50}, {"Sn", 50, 118.71, 120, 119.9022016, 7.287},
      {"Xe", 54, 131.29, 132, 131.9041551, 0.0}, {"Ta", 73, 180.95, 181, 180.9479958, 16.65},
      {"Au", 79, 196.97, 197, 196.9665688, 19.32}, {"Pb", 82, 207.2, 208, 207.9766525, 11.34},
      {"Bi", 83, 208.98, 209, 208.9803991, 9.78}, {"U", 92, 238.03, 238, 238.0507884, 19.05},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.symbol);
    const Element* element = elementBySymbol(e.symbol);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Z, e.Z);
    EXPECT_EQ(element->standardAtomicWeight, e.weight);
    EXPECT_EQ(element->isotopeMassNumber, e.isotope);
    EXPECT_EQ(element->isotopeMass, e.isotopeMass);
    EXPECT_EQ(element->density.value_or(0.0), e.density);
  }
  EXPECT_STREQ(elementBySymbol("C")->densityForm, "graphite");
  EXPECT_STREQ(elementBySymbol("Hg")->densityForm, "liquid");
}

// Every element is found under its own Z and symbol, its isotope lies within half a mass unit
// of its mass number, and the isotope mass is near the natural mixture's weight.
TEST(ElementTable, IsConsistentFromHydrogenToUranium) {
  for (int32_t Z = 1; Z <= kHeaviestElement; ++Z) {
    const Element* element = elementByZ(Z);
    ASSERT_NE(element, nullptr);
    SCOPED_TRACE(element->symbol);
    EXPECT_EQ(element->Z, Z);
    EXPECT_EQ(elementBySymbol(element->symbol), element);
    EXPECT_LT(std::abs(element->isotopeMass - element->isotopeMassNumber), 0.5);
    EXPECT_LT(std::abs(element->isotopeMass - defaultTargetMass(*element)), 3.0);
    EXPECT_GT(element->density.value_or(1.0), 0.0);
  }
}

TEST(ElementTable, LooksUpSymbolsInAnyCaseAndRefusesTheRest) {
  EXPECT_EQ(elementBySymbol("kr"), elementByZ(36));
  EXPECT_EQ(elementBySymbol("KR"), elementByZ(36));
  EXPECT_EQ(elementBySymbol("Xx"), nullptr);
  EXPECT_EQ(elementBySymbol(""), nullptr);
  EXPECT_EQ(elementBySymbol("Krypton"), nullptr);
  EXPECT_EQ(elementByZ(0), nullptr);
  EXPECT_EQ(elementByZ(93), nullptr);
}

TEST(ElementTable, GasesAndUnmadeSolidsHaveNoDensity) {
  for (const char* symbol : {"H", "He", "N", "O", "F", "Ne", "Cl", "Ar", "Kr", "Xe", "Rn", "At", "Fr"}) {
    EXPECT_FALSE(elementBySymbol(symbol)->density.has_value()) << symbol;
  }
}

// An element without a standard atomic weight proposes its long-lived isotope's mass.
TEST(ElementTable, TargetMassFallsBackToTheIsotopeWithoutAStandardWeight) {
  EXPECT_EQ(defaultTargetMass(*elementBySymbol("Tc")), 97.9072124);
  EXPECT_EQ(defaultTargetMass(*elementBySymbol("Au")), 196.97);
}

}  // namespace

/*
 * Holds the reading of quantities to tables of expected results. A row of the first test sends a
 * text and a key through readQuantity and expects either a kind with a converted value or a
 * refusal. The second test fixes the full wording that acceptedQuantities gives for a key with a
 * bare unit and for one without.
 */
#include "case/quantities.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Reading {
  const char* text;
  const QuantityKey* key;
  std::optional<QuantityKind> kind;  // none: refused
  double value;                      // in the kind's counted unit
};

TEST(Quantities, ReadsNumbersWithTheirUnitsIntoTheCountedUnit) {
  // The key decides what a bare number means: "2.5" stays 2.5 under kThicknessKey, while "3" under
  // kStepKey counts as µg/cm² and becomes 0.003.
  const Reading readings[] = {
      {"20 mg/cm2", &kThicknessKey, QuantityKind::kArealDensity, 20.0},
      {"20000 ug/cm2", &kThicknessKey, QuantityKind::kArealDensity, 20.0},
      {"20000µg/cm²", &kThicknessKey, QuantityKind::kArealDensity, 20.0},
      {"0.02 g/cm2", &kThicknessKey, QuantityKind::kArealDensity, 20.0},
      {"  88 um ", &kThicknessKey, QuantityKind::kLength, 88.0e-4},
      {"5 cm", &kThicknessKey, QuantityKind::kLength, 5.0},
      {"2.5", &kThicknessKey, QuantityKind::kArealDensity, 2.5},
      {"3", &kStepKey, QuantityKind::kArealDensity, 3.0e-3},
      {"760 Torr", &kPressureKey, QuantityKind::kPressure, 101325.0},
      {"1 atm", &kPressureKey, QuantityKind::kPressure, 101325.0},
      {"1 bar", &kPressureKey, QuantityKind::kPressure, 1.0e5},
      {"100 mbar", &kPressureKey, QuantityKind::kPressure, 1.0e4},
      {"1.2 mg/cm3", &kDensityKey, QuantityKind::kDensity, 1.2e-3},
      {"77 K", &kTemperatureKey, QuantityKind::kTemperature, 77.0},
      // Refused: a bare pressure, a unit of another kind, an unknown unit, no number.
      {"1", &kPressureKey, std::nullopt, 0.0},
      {"5 um", &kStepKey, std::nullopt, 0.0},
      {"1 bar", &kThicknessKey, std::nullopt, 0.0},
      {"5 furlongs", &kThicknessKey, std::nullopt, 0.0},
      {"MG/CM2 20", &kThicknessKey, std::nullopt, 0.0},
      {"", &kThicknessKey, std::nullopt, 0.0},
      {"inf mg/cm2", &kThicknessKey, std::nullopt, 0.0},
  };
  for (const Reading& reading : readings) {
    SCOPED_TRACE(reading.text);
    const std::optional<QuantityValue> value = readQuantity(reading.text, *reading.key);
    // Once this holds, value and kind are both present or both absent, so the one test below
    // guards both dereferences.
    ASSERT_EQ(value.has_value(), reading.kind.has_value());
    if (!value) continue;
    EXPECT_EQ(value->kind, *reading.kind);
    // Compares within a few units in the last place, because unit factors such as 1e-4 are not
    // exact in binary.
    EXPECT_DOUBLE_EQ(value->value, reading.value);
  }
}

TEST(Quantities, TheMessageNamesTheBareUnitAndTheUnitsKnown) {
  EXPECT_EQ(acceptedQuantities(kThicknessKey),
            "a number in mg/cm², or a text of a number and one of the units mg/cm2, ug/cm2, g/cm2, nm, um, mm, cm, m");
  EXPECT_EQ(acceptedQuantities(kPressureKey),
            "a text of a number and one of the units Pa, hPa, kPa, mbar, bar, atm, Torr, mTorr");
}

}  // namespace

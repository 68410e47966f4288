#pragma once
// The unit reader of the case file and the options: a number with its unit ("20 mg/cm2",
// "88 um", "760 Torr"), turned into the unit the calculation counts its kind in. A bare number
// is in the unit of the key it is given for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr double kStandardAtmosphere = 101325.0;  // Pa
inline constexpr double kRoomTemperature = 293.15;      // K, 20 °C

enum class QuantityKind {
  kArealDensity,  // counted in mg/cm²
  kLength,        // counted in cm
  kPressure,      // counted in Pa
  kDensity,       // counted in g/cm³
  kTemperature,   // counted in K
};

// A value in the unit its kind is counted in.
struct QuantityValue {
  QuantityKind kind;
  double value;
};

// What a key takes: the kinds it accepts with a unit, and the kind and scale of a bare number
// (a bare step in µg/cm² is an areal density of scale 0.001 mg/cm²).
struct QuantityKey {
  std::vector<QuantityKind> kinds;
  QuantityKind bareKind;
  double bareScale = 1.0;
  const char* bareUnit;  // the unit of a bare number, for the messages: "mg/cm²"; nullptr: none taken
};

inline const QuantityKey kThicknessKey{{QuantityKind::kArealDensity, QuantityKind::kLength},
                                       QuantityKind::kArealDensity, 1.0, "mg/cm²"};
inline const QuantityKey kStepKey{{QuantityKind::kArealDensity}, QuantityKind::kArealDensity, 0.001, "µg/cm²"};
inline const QuantityKey kPressureKey{{QuantityKind::kPressure}, QuantityKind::kPressure, 1.0, nullptr};
inline const QuantityKey kDensityKey{{QuantityKind::kDensity}, QuantityKind::kDensity, 1.0, "g/cm³"};
inline const QuantityKey kTemperatureKey{{QuantityKind::kTemperature}, QuantityKind::kTemperature, 1.0, "K"};

// Reads "NUMBER UNIT" (blanks between them optional) with a unit of one of the key's kinds, or a
// bare NUMBER where the key takes one. None for a text that is no finite number, an unknown unit or a unit of a kind the
// key does not take.
std::optional<QuantityValue> readQuantity(std::string_view text, const QuantityKey& key);

// A bare number given for the key; none where the key takes none.
std::optional<QuantityValue> bareQuantity(double number, const QuantityKey& key);

// What the key accepts, in a message's words: "a number in mg/cm², or a text of a number and
// one of the units mg/cm2, ug/cm2, g/cm2, nm, um, mm, cm, m".
std::string acceptedQuantities(const QuantityKey& key);

// The unit a kind is counted in, for messages: "mg/cm²", "cm", "Pa", "g/cm³", "K".
const char* countedUnit(QuantityKind kind);

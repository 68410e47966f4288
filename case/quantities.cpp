/*
 * Turns a text such as "20 ug/cm2" into a value in the unit its kind is counted in, and words what
 * a key accepts. One table of units serves both the reading and the messages, and the QuantityKey
 * passed in decides which of its rows apply. A number without a unit takes a separate path,
 * through the key's own kind and scale.
 */
#include "case/quantities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "case/strings.h"

namespace {

struct Unit {
  const char* name;
  QuantityKind kind;
  double scale;   // the value in the counted unit of one of this unit
  bool listed;    // named in the messages (the spellings with µ, μ and ² are not)
};

// Pressures from their definitions: 1 atm = 101325 Pa, 1 Torr = 1 atm / 760.
constexpr double kAtmosphere = kStandardAtmosphere;
// A value is multiplied by its row's scale, so 88 um becomes 88 × 1.0e-4 = 0.0088 cm. The array
// size has to equal the number of rows: a spare element would have a null name, which the
// functions below cannot compare or turn into a string.
constexpr std::array<Unit, 27> kUnits{{
    {"mg/cm2", QuantityKind::kArealDensity, 1.0, true},
    {"mg/cm²", QuantityKind::kArealDensity, 1.0, false},
    {"ug/cm2", QuantityKind::kArealDensity, 1.0e-3, true},
    {"µg/cm2", QuantityKind::kArealDensity, 1.0e-3, false},
    {"µg/cm²", QuantityKind::kArealDensity, 1.0e-3, false},
    {"μg/cm2", QuantityKind::kArealDensity, 1.0e-3, false},
    {"g/cm2", QuantityKind::kArealDensity, 1.0e3, true},
    {"nm", QuantityKind::kLength, 1.0e-7, true},
    {"um", QuantityKind::kLength, 1.0e-4, true},
    {"µm", QuantityKind::kLength, 1.0e-4, false},
    {"μm", QuantityKind::kLength, 1.0e-4, false},
    {"mm", QuantityKind::kLength, 0.1, true},
    {"cm", QuantityKind::kLength, 1.0, true},
    {"m", QuantityKind::kLength, 100.0, true},
    {"Pa", QuantityKind::kPressure, 1.0, true},
    {"hPa", QuantityKind::kPressure, 100.0, true},
    {"kPa", QuantityKind::kPressure, 1000.0, true},
    {"mbar", QuantityKind::kPressure, 100.0, true},
    {"bar", QuantityKind::kPressure, 1.0e5, true},
    {"atm", QuantityKind::kPressure, kAtmosphere, true},
    {"Torr", QuantityKind::kPressure, kAtmosphere / 760.0, true},
    {"mTorr", QuantityKind::kPressure, kAtmosphere / 760.0e3, true},
    {"g/cm3", QuantityKind::kDensity, 1.0, true},
    {"g/cm³", QuantityKind::kDensity, 1.0, false},
    {"kg/m3", QuantityKind::kDensity, 1.0e-3, true},
    {"mg/cm3", QuantityKind::kDensity, 1.0e-3, true},
    {"K", QuantityKind::kTemperature, 1.0, true},
}};

bool takes(const QuantityKey& key, QuantityKind kind) {
  return std::find(key.kinds.begin(), key.kinds.end(), kind) != key.kinds.end();
}

}  // namespace

// The sign is not examined: zero and negative numbers come back like others, so a range check
// belongs to the caller.
std::optional<QuantityValue> readQuantity(std::string_view text, const QuantityKey& key) {
  // std::from_chars does not skip leading whitespace, and its end pointer refers to this string,
  // which therefore has to outlive the parsing.
  const std::string given = trimmed(text);
  double number = 0.0;
  const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), number);
  // from_chars also reads "inf" and "nan" as numbers, hence the isfinite test.
  if (error != std::errc() || end == given.data() || !std::isfinite(number)) return std::nullopt;
  const std::string unit = trimmed(std::string_view(given).substr(static_cast<size_t>(end - given.data())));
  if (unit.empty()) return bareQuantity(number, key);
  for (const Unit& known : kUnits) {
    // Unit names are compared in their exact letter case. A known unit of a kind the key refuses
    // ends like an unknown one.
    if (unit == known.name && takes(key, known.kind)) return QuantityValue{known.kind, number * known.scale};
  }
  return std::nullopt;
}

// A null bareUnit alone marks a key that takes no bare number; its bareKind and bareScale are then
// ignored. With kStepKey, 5 becomes 5 × 0.001 = 0.005 mg/cm².
std::optional<QuantityValue> bareQuantity(double number, const QuantityKey& key) {
  if (key.bareUnit == nullptr) return std::nullopt;
  return QuantityValue{key.bareKind, number * key.bareScale};
}

std::string acceptedQuantities(const QuantityKey& key) {
  std::string units;
  for (const Unit& unit : kUnits) {
    if (unit.listed && takes(key, unit.kind)) units += (units.empty() ? "" : ", ") + std::string(unit.name);
  }
  const std::string withUnit = "a text of a number and one of the units " + units;
  return key.bareUnit == nullptr ? withUnit : std::string("a number in ") + key.bareUnit + ", or " + withUnit;
}

const char* countedUnit(QuantityKind kind) {
  switch (kind) {
    case QuantityKind::kArealDensity: return "mg/cm²";
    case QuantityKind::kLength: return "cm";
    case QuantityKind::kPressure: return "Pa";
    case QuantityKind::kDensity: return "g/cm³";
    case QuantityKind::kTemperature: return "K";
  }
  return "";
}

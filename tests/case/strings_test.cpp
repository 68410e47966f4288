#include "case/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The nearest name is offered for a slip (a letter added, dropped, changed or two swapped, in any
// letter case) and only within the distance a name's length allows.
TEST(NearestName, OffersTheNameASlipMisspellsAndNothingFartherAway) {
  const std::vector<std::string> keys = {"element", "z", "charge", "mass", "energy"};
  const std::vector<std::string> commands = {"run", "init", "scan", "merge", "plot"};
  struct Case {
    const char* typed;
    const std::vector<std::string>& names;
    std::optional<std::string> nearest;
  };
  const Case cases[] = {
      {"energie", keys, "energy"},  // two edits in seven letters
      {"Energy", keys, "energy"},   // letter case only
      {"chrage", keys, "charge"},   // two letters swapped
      {"rnu", commands, "run"},
      {"plto", commands, "plot"},
      {"masss", keys, "mass"},
      {"foo", commands, std::nullopt},
      {"zz", keys, std::nullopt},        // too short for a slip
      {"emergy", keys, "energy"},
      {"enrgiee", keys, std::nullopt},  // three edits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestName(c.typed, c.names), c.nearest) << c.typed;
  }
  EXPECT_EQ(didYouMean("energi", keys), " (did you mean energy?)");
  EXPECT_EQ(didYouMean("velocity", keys), "");
}

TEST(ValidUtf8, KeepsWellFormedSequencesAndReplacesEveryOtherByte) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string valid;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xC2\xB5g/cm\xC2\xB2 \xE2\x80\x94 \xF0\x9F\x98\x80", "\xC2\xB5g/cm\xC2\xB2 \xE2\x80\x94 \xF0\x9F\x98\x80"},
      {"caf\xE9.dat", "caf" + kReplacement + ".dat"},                     // Latin-1
      {"\xE6g/cm\xFD", kReplacement + "g/cm" + kReplacement},             // code page 437 µ and ²
      {"\xC0\xAF", kReplacement + kReplacement},                         // overlong '/'
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},      // a surrogate
      {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // beyond U+10FFFF
      {"cut \xE2\x80", "cut " + kReplacement + kReplacement},             // a sequence cut short at the end
      {"\x80 lone", kReplacement + " lone"},                             // a continuation byte alone
  };
  for (const Case& c : cases) EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;
}

// Thicknesses for a person: µg/cm² below 1 mg/cm², then mg/cm² and g/cm², never an exponent.
TEST(ArealDensityText, PicksTheUnitThatReadsBest) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5 µg/cm²"},      {340.0f, "340 µg/cm²"},     {999.0f, "999 µg/cm²"},
      {1000.0f, "1 mg/cm²"},     {1200.0f, "1.2 mg/cm²"},    {20000.0f, "20 mg/cm²"},
      {1234.567f, "1.235 mg/cm²"}, {2.0e7f, "20 g/cm²"},    {3.5e6f, "3.5 g/cm²"},
      {229.86934f, "229.9 µg/cm²"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(arealDensityText(value), text) << value;
}

}  // namespace

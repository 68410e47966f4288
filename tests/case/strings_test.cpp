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

}  // namespace

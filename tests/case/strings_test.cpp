#include "case/strings.h"

#include <gtest/gtest.h>

#include <string>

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

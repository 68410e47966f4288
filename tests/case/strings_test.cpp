#include "case/strings.h"

#include <gtest/gtest.h>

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

}  // namespace

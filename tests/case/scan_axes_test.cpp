/*
 * Follows a scan from the text of its axes to the settings of its points. ScanSettings carry each
 * axis as unparsed text with the place it was given; scanAxes merges the case file's settings with
 * the options and returns either the axes with their values or a Problem. From those axes
 * scanPoints builds the combinations, and pointFolderName and pointSettings turn one point into a
 * folder name and a case. The axes have to be handed on unchanged, since a point is read together
 * with them.
 */
#include "case/scan_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outcome.h"

namespace {

// The second member is the place the text came from; the test of unreadable axes expects messages
// to begin with it.
ScanSettings withEnergy(const std::string& text) {
  ScanSettings settings;
  settings.energy = Given<std::string>{text, "--energy"};
  return settings;
}

}  // namespace

TEST(ScanAxes, ListsAndRangesGiveTheirValuesInOrder) {
  struct Case {
    ScanSettings settings;
    std::vector<std::string> values;
  };
  ScanSettings charges;
  // A range is start:end:step with the end included, so this gives 20, 22, 24 and 26; without a
  // step, as in "24:26" below, it counts by 1.
  charges.charge = Given<std::string>{"20:26:2", "--charge"};
  ScanSettings targets;
  // Symbols come back in their usual spelling and spaces are dropped, but an atomic number stays a
  // number: "29" is not turned into Cu.
  targets.target = Given<std::string>{"c, AL,29", "[scan] target"};
  ScanSettings wholeCharges;
  wholeCharges.charge = Given<std::string>{"24:26", "--charge"};
  const Case cases[] = {
      {withEnergy("10:100:10"), {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
      {withEnergy("0.1:0.3:0.1"), {"0.1", "0.2", "0.3"}},  // no rounding drift lets 0.3 fall off
      {withEnergy("10, 20,50"), {"10", "20", "50"}},
      {charges, {"20", "22", "24", "26"}},
      {wholeCharges, {"24", "25", "26"}},
      {targets, {"C", "Al", "29"}},
  };
  for (const Case& c : cases) {
    const auto axes = scanAxes({}, c.settings);
    ASSERT_TRUE(std::holds_alternative<std::vector<ScanAxis>>(axes)) << std::get<Problem>(axes).message;
    EXPECT_EQ(std::get<std::vector<ScanAxis>>(axes).front().values, c.values);
  }
}

TEST(ScanAxes, AnOptionReplacesTheCaseFilesAxisAndPointsSpanEveryCombination) {
  ScanSettings file = withEnergy("10,20,30");
  file.target = Given<std::string>{"C,Au", "[scan] target"};
  // The energy axis of the options replaces the file's three values as a whole, while the target
  // axis, which the options leave unset, stays the file's.
  const auto axes = std::get<std::vector<ScanAxis>>(scanAxes(file, withEnergy("50,60")));
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].values, (std::vector<std::string>{"50", "60"}));
  const std::vector<ScanPoint> points = scanPoints(axes);
  // Two energies by two targets make four points in the order E50_C, E50_Au, E60_C, E60_Au; their
  // numbers count from 1, so index 3 has number 4.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(pointFolderName(axes, points[1]), "E50_Au");  // the last axis varies fastest
  EXPECT_EQ(points[3].number, 4);
}

TEST(ScanAxes, UnreadableAxesAreInvalidInputNamingWhereTheyWereGiven) {
  for (const char* text : {"", "10:", "10:5:1", "10:20:0", "10:20:-5", "ten", "10;20", "1e500", "1:2:3:4"}) {
    const auto axes = scanAxes({}, withEnergy(text));
    ASSERT_TRUE(std::holds_alternative<Problem>(axes)) << text;
    EXPECT_EQ(std::get<Problem>(axes).kind, ProblemKind::kInvalidInput) << text;
    // Searching backwards from position 0 can match at the very start only, so this is a test of
    // the prefix: the origin, then the text as it was typed.
    EXPECT_EQ(std::get<Problem>(axes).message.rfind("--energy: found \"" + std::string(text) + "\"", 0), 0u)
        << std::get<Problem>(axes).message;
  }
  ScanSettings targets;
  // One bad entry refuses the whole list, although "C" alone would be read.
  targets.target = Given<std::string>{"C,Kt", "--target"};
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, targets)));
  ScanSettings charges;
  charges.charge = Given<std::string>{"20.5,21", "--charge"};
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, charges)));
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, {})));  // no axis at all
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, withEnergy("1:1000000:1"))));  // too many points
}

// Targets of any form, each with its own density or a gas's pressure after @.
TEST(ScanAxes, TargetsTakeFormulasMaterialsAndPerValueDensitiesOrPressures) {
  ScanSettings targets;
  targets.target = Given<std::string>{"C,mylar,N2@1 bar,CH2@0.94,B4C", "--target"};
  const auto axes = std::get<std::vector<ScanAxis>>(scanAxes({}, targets));
  EXPECT_EQ(axes[0].values, (std::vector<std::string>{"C", "mylar", "N2@1bar", "CH2@0.94", "B4C"}));
  const std::vector<ScanPoint> points = scanPoints(axes);
  CaseSettings base;
  base.target.element = Given<std::string>{"Au", "case.toml:6:11: target.element"};
  base.target.density = Given<float>{19.0f, "case.toml:7:11: target.density"};
  // With a single axis the point's index is the index of its value, so points[2] is the nitrogen
  // entry.
  const CaseSettings nitrogen = pointSettings(base, axes, points[2]);
  ASSERT_TRUE(nitrogen.target.material && nitrogen.target.pressure);
  EXPECT_EQ(nitrogen.target.material->value, "N2");
  EXPECT_EQ(nitrogen.target.pressure->value, 1.0e5);
  EXPECT_FALSE(nitrogen.target.density.has_value());  // the file's density went with its element
  EXPECT_FALSE(nitrogen.target.element.has_value());
  const CaseSettings polyethylene = pointSettings(base, axes, points[3]);
  ASSERT_TRUE(polyethylene.target.density.has_value());
  // What follows @ is told apart by its unit: a bare 0.94 is a density, "1 bar" is a pressure.
  EXPECT_EQ(polyethylene.target.density->value, 0.94f);
  const CaseSettings boronCarbide = pointSettings(base, axes, points[4]);
  ASSERT_TRUE(boronCarbide.target.formula.has_value());
  EXPECT_EQ(boronCarbide.target.formula->value, "B4C");
  EXPECT_EQ(pointFolderName(axes, points[2]), "N2@1bar");

  for (const char* refused : {"C,Kt", "C,N2@", "C,N2@1 furlong", "C,@1bar", "C,CXy2"}) {
    targets.target = Given<std::string>{refused, "--target"};
    EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, targets))) << refused;
  }
}

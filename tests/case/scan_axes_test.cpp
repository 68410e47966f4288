#include "case/scan_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outcome.h"

namespace {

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
  charges.charge = Given<std::string>{"20:26:2", "--charge"};
  ScanSettings targets;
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
  const auto axes = std::get<std::vector<ScanAxis>>(scanAxes(file, withEnergy("50,60")));
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].values, (std::vector<std::string>{"50", "60"}));
  const std::vector<ScanPoint> points = scanPoints(axes);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(pointFolderName(axes, points[1]), "E50_Au");  // the last axis varies fastest
  EXPECT_EQ(points[3].number, 4);
}

TEST(ScanAxes, UnreadableAxesAreInvalidInputNamingWhereTheyWereGiven) {
  for (const char* text : {"", "10:", "10:5:1", "10:20:0", "10:20:-5", "ten", "10;20", "1e500", "1:2:3:4"}) {
    const auto axes = scanAxes({}, withEnergy(text));
    ASSERT_TRUE(std::holds_alternative<Problem>(axes)) << text;
    EXPECT_EQ(std::get<Problem>(axes).kind, ProblemKind::kInvalidInput) << text;
    EXPECT_EQ(std::get<Problem>(axes).message.rfind("--energy: found \"" + std::string(text) + "\"", 0), 0u)
        << std::get<Problem>(axes).message;
  }
  ScanSettings targets;
  targets.target = Given<std::string>{"C,Kt", "--target"};
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, targets)));
  ScanSettings charges;
  charges.charge = Given<std::string>{"20.5,21", "--charge"};
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, charges)));
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, {})));  // no axis at all
  EXPECT_TRUE(std::holds_alternative<Problem>(scanAxes({}, withEnergy("1:1000000:1"))));  // too many points
}

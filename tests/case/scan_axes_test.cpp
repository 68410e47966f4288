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
}

TEST(ScanAxes, ValuesAFloatOrAnInt32CannotHoldOrGivenTwiceAreRefused) {
  struct Case {
    ScanAxisKind kind;
    const char* text;
    const char* found;  // the start of the message after the option
  };
  const Case cases[] = {
      {ScanAxisKind::kEnergy, "nan", "found \"nan\"; "},
      {ScanAxisKind::kEnergy, "10,inf", "found \"10,inf\"; "},
      {ScanAxisKind::kEnergy, "1e300", "found \"1e300\"; "},  // finite as a double, infinite as a float
      {ScanAxisKind::kThickness, "1:1e39:1e38", "found \"1:1e39:1e38\"; "},
      {ScanAxisKind::kCharge, "3000000000", "found \"3000000000\"; "},
      {ScanAxisKind::kCharge, "2147483647:2147483648", "found \"2147483647:2147483648\"; "},
      {ScanAxisKind::kEnergy, "10,20,10.0", "found \"10,20,10.0\", which gives 10 twice; accepted: each value once"},
      {ScanAxisKind::kEnergy, "1:1.0000001:0.00000001", "found \"1:1.0000001:0.00000001\", which gives 1 twice"},
      {ScanAxisKind::kTarget, "Au,C,79", "found \"Au,C,79\", which gives 79 twice"},
      {ScanAxisKind::kEnergy, "1:20000000:1", "found \"1:20000000:1\" (20000000 values); accepted: at most 10000000"},
  };
  for (const Case& c : cases) {
    ScanSettings settings;
    const char* option = c.kind == ScanAxisKind::kCharge      ? "--charge"
                         : c.kind == ScanAxisKind::kTarget    ? "--target"
                         : c.kind == ScanAxisKind::kThickness ? "--thickness"
                                                              : "--energy";
    (c.kind == ScanAxisKind::kCharge      ? settings.charge
     : c.kind == ScanAxisKind::kTarget    ? settings.target
     : c.kind == ScanAxisKind::kThickness ? settings.thickness
                                          : settings.energy) = Given<std::string>{c.text, option};
    const auto axes = scanAxes({}, settings);
    ASSERT_TRUE(std::holds_alternative<Problem>(axes)) << c.text;
    EXPECT_EQ(std::get<Problem>(axes).kind, ProblemKind::kInvalidInput) << c.text;
    EXPECT_EQ(std::get<Problem>(axes).message.rfind(std::string(option) + ": " + c.found, 0), 0u)
        << std::get<Problem>(axes).message;
  }
}

TEST(ScanAxes, AScanOfTooManyPointsSaysHowManyItsAxesSpan) {
  ScanSettings settings = withEnergy("1:5000:1");
  settings.thickness = Given<std::string>{"1:3000:1", "--thickness"};
  const auto axes = scanAxes({}, settings);
  ASSERT_TRUE(std::holds_alternative<Problem>(axes));
  EXPECT_EQ(std::get<Problem>(axes).message.rfind("the scan's axes: found 15000000 points (5000 × 3000); accepted: at most "
                                                  "10000000 points",
                                                  0),
            0u)
      << std::get<Problem>(axes).message;
  // Just inside the bound, the points are made one at a time: the last is the last combination.
  settings.thickness = Given<std::string>{"1:2000:1", "--thickness"};
  const auto inside = std::get<std::vector<ScanAxis>>(scanAxes({}, settings));
  EXPECT_EQ(scanPointCount(inside), 10000000u);
  EXPECT_EQ(pointFolderName(inside, scanPoint(inside, 10000000)), "E5000_t2000");
  EXPECT_EQ(pointFolderName(inside, scanPoint(inside, 2001)), "E2_t1");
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
  const CaseSettings nitrogen = pointSettings(base, axes, points[2]);
  ASSERT_TRUE(nitrogen.target.material && nitrogen.target.pressure);
  EXPECT_EQ(nitrogen.target.material->value, "N2");
  EXPECT_EQ(nitrogen.target.pressure->value, 1.0e5);
  EXPECT_FALSE(nitrogen.target.density.has_value());  // the file's density went with its element
  EXPECT_FALSE(nitrogen.target.element.has_value());
  const CaseSettings polyethylene = pointSettings(base, axes, points[3]);
  ASSERT_TRUE(polyethylene.target.density.has_value());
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

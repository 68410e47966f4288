/*
 * Checks the analysis of a finished run on small hand-made tables of charge fractions: the charge
 * moments of a row, the thickness of equilibrium, the best thickness for a charge state and the
 * list of charge states that matter. In the carbonRun tables each pair is a thickness in µg/cm²
 * and the percentage of 6+; the rest of the ions are 5+.
 */
#include "analysis/run_analysis.h"

#include <gtest/gtest.h>

#include "tests/support/run_fixtures.h"

namespace {

TEST(ChargeMoments, AreTheMeanAndStandardDeviationOfTheCharge) {
  // Mean (3·10 + 2·60 + 1·30)/100 = 1.8; variance 0.1·1.2² + 0.6·0.2² + 0.3·0.8² = 0.36, so the
  // width is 0.6.
  const ChargeMoments moments = chargeMoments(rowWith(3, 1.0f, {{3, 10.0f}, {2, 60.0f}, {1, 30.0f}}), 3);
  EXPECT_DOUBLE_EQ(moments.mean, 1.8);
  EXPECT_DOUBLE_EQ(moments.width, 0.6);
  // Normalised by the sum of the fractions, which the rounding of a run leaves near 100.
  const ChargeMoments halved = chargeMoments(rowWith(3, 1.0f, {{3, 5.0f}, {2, 30.0f}, {1, 15.0f}}), 3);
  EXPECT_DOUBLE_EQ(halved.mean, 1.8);
  EXPECT_DOUBLE_EQ(halved.width, 0.6);
  // A row without ions must give a width of 0, not the NaN of a division by a zero sum.
  EXPECT_EQ(chargeMoments(ThicknessRow{}, 3).width, 0.0);
}

struct EquilibriumCase {
  const char* what;
  std::vector<ThicknessRow> rows;
  double tolerance;
  std::optional<float> thickness;
  // Start of the settled stretch that lasts to the exit; it is given even where equilibrium is
  // refused, and is empty only for a run without rows.
  std::optional<float> settledFrom;
  std::string reason;
};

TEST(Equilibrium, IsTheFirstThicknessFromWhichTheFractionsStaySettledOverAtLeastTheSecondHalf) {
  const std::string second =
      " percentage point of the exit distribution only from 40 µg/cm², in the second half of the run; a thicker "
      "target would tell whether they have settled";
  // Rows are compared with the last one. In the first case 31 differs from 30 by exactly 1, so 8
  // µg/cm² counts, and it lies before the middle, 16. With the run to 50 the middle is 25:
  // settling at 25 is accepted, settling at 40 is refused. The tolerance of 45 admits 70 − 30 = 40
  // and moves the start to 20.
  const EquilibriumCase cases[] = {
      {"approach, then a plateau; a deviation of exactly the tolerance is settled",
       carbonRun({{1, 100}, {2, 60}, {4, 40}, {8, 31}, {16, 30.5f}, {32, 30}}), 1.0, 8.0f, 8.0f, ""},
      {"settled from the middle of the run exactly", carbonRun({{10, 100}, {20, 70}, {25, 30.5f}, {30, 30}, {50, 30}}),
       1.0, 25.0f, 25.0f, ""},
      {"still moving at the end", carbonRun({{1, 100}, {2, 80}, {4, 60}, {8, 40}, {16, 20}, {32, 10}}), 1.0,
       std::nullopt, 32.0f, "the fractions still move by more than 1 percentage point at the end of the run"},
      {"settled only in the second half", carbonRun({{10, 100}, {20, 70}, {30, 50}, {40, 30.5f}, {50, 30}}), 1.0,
       std::nullopt, 40.0f, "the fractions stay within 1" + second},
      {"a wider tolerance settles earlier", carbonRun({{10, 100}, {20, 70}, {30, 50}, {40, 30.5f}, {50, 30}}), 45.0,
       20.0f, 20.0f, ""},
      {"flat from the first row", carbonRun({{1, 30}, {2, 30}, {4, 30}}), 1.0, 1.0f, 1.0f, ""},
      {"a single row", carbonRun({{5, 30}}), 1.0, std::nullopt, 5.0f, "the run has a single output thickness"},
      {"no rows", {}, 1.0, std::nullopt, std::nullopt, "the run has no output thickness"},
  };
  for (const EquilibriumCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Equilibrium equilibrium = findEquilibrium(c.rows, c.tolerance);
    EXPECT_EQ(equilibrium.thickness, c.thickness);
    EXPECT_EQ(equilibrium.settledFrom, c.settledFrom);
    EXPECT_EQ(equilibrium.reason, c.reason);
    EXPECT_EQ(equilibrium.tolerance, c.tolerance);
  }
}

// Every charge state counts: a small one that has not settled holds equilibrium back.
TEST(Equilibrium, WatchesEveryChargeState) {
  std::vector<ThicknessRow> rows = carbonRun({{1, 30}, {2, 30}, {4, 30}, {8, 30}});
  // Without this change the run is flat from 1 µg/cm²; the deviation of 1.5 exceeds the tolerance
  // of 1, so settling starts at the next row.
  rows[2].fractions[5] = 1.5f;  // 1 % of 4+ ions at 4 µg/cm², none at the end
  EXPECT_EQ(findEquilibrium(rows, 1.0).settledFrom, 8.0f);
}

TEST(BestThickness, IsTheFirstThicknessOfTheLargestFraction) {
  // 5+ holds 0, 70, 70 and 55 %, so the tie between 20 and 30 µg/cm² must go to the thinner one. A
  // charge state that never occurs is still answered, with fraction 0.
  const auto rows = carbonRun({{10, 100}, {20, 30}, {30, 30}, {40, 45}});
  const auto best = bestThickness(rows, 6, 5);
  ASSERT_TRUE(std::holds_alternative<ChargeMaximum>(best));
  EXPECT_EQ(std::get<ChargeMaximum>(best).charge, 5);
  EXPECT_EQ(std::get<ChargeMaximum>(best).fraction, 70.0f);
  EXPECT_EQ(std::get<ChargeMaximum>(best).thickness, 20.0f);
  EXPECT_EQ(std::get<ChargeMaximum>(bestThickness(rows, 6, 6)).thickness, 10.0f);
  EXPECT_EQ(std::get<ChargeMaximum>(bestThickness(rows, 6, 0)).fraction, 0.0f);
}

TEST(BestThickness, RefusesAChargeTheRunCannotHave) {
  const auto rows = carbonRun({{10, 100}});
  // An ion keeps at most 28 electrons in the model, hence the lower limit 36 − 28 = 8 for krypton,
  // while carbon may go down to 0.
  for (const auto& [ZP, charge, accepted] : {std::tuple{6, 7, "from 0 to 6"}, std::tuple{6, -1, "from 0 to 6"},
                                             std::tuple{36, 7, "from 8 to 36"}}) {
    const auto best = bestThickness(rows, ZP, charge);
    ASSERT_TRUE(std::holds_alternative<Problem>(best));
    EXPECT_EQ(std::get<Problem>(best).kind, ProblemKind::kInvalidInput);
    EXPECT_EQ(std::get<Problem>(best).message, "--best: found " + std::to_string(charge) +
                                                   "; accepted: a charge state of the run, " + accepted);
  }
  EXPECT_EQ(checkBestCharge(36, 8), std::nullopt);
}

TEST(ChargeStates, AreThoseAboveOnePercentSomewhereWithTheirMaxima) {
  // 4+ peaks at exactly 1 % and is left out, as the limit must be exceeded. The others come in
  // order of falling charge.
  std::vector<ThicknessRow> rows = {rowWith(6, 10.0f, {{6, 97.5f}, {5, 1.0f}, {3, 1.5f}}),
                                    rowWith(6, 20.0f, {{6, 20.0f}, {5, 79.0f}, {4, 1.0f}})};
  const std::vector<ChargeMaximum> states = chargeStates(rows, 6);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ((std::tuple{states[0].charge, states[0].fraction, states[0].thickness}), (std::tuple{6, 97.5f, 10.0f}));
  EXPECT_EQ((std::tuple{states[1].charge, states[1].fraction, states[1].thickness}), (std::tuple{5, 79.0f, 20.0f}));
  EXPECT_EQ((std::tuple{states[2].charge, states[2].fraction, states[2].thickness}), (std::tuple{3, 1.5f, 10.0f}));
}

}  // namespace

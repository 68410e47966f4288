#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/validity.h"
#include "tests/support/outcome.h"
#include "tests/support/run_fixtures.h"

namespace {

CaseInputs carbonOnGold() {
  CaseInputs inputs;
  inputs.projectile = {6, 6, 12.0f, 10.0f};
  inputs.target = {79, 196.97f, 19.32f, 0.05f};
  inputs.userFactor[12] = 1.2f;
  return inputs;
}

RunSummary summaryOf(const std::vector<ThicknessRow>& rows, std::optional<int32_t> best) {
  return valueOf(summarizeRun(carbonOnGold(), rows, kDefaultEquilibriumTolerance, best));
}

std::vector<ThicknessRow> settlingRun() {
  std::vector<ThicknessRow> rows = carbonRun({{10, 100}, {20, 70}, {25, 30.5f}, {30, 30}, {50, 30}});
  rows.back().energy = 9.75f;
  for (ThicknessRow& row : rows) {
    row.integratorSteps = 7;
  }
  return rows;
}

TEST(Summary, TheConsoleTextGivesTheExitDistributionEquilibriumAndBestThickness) {
  EXPECT_EQ(summaryText(summaryOf(settlingRun(), 6)),
            "Charge states after 50 µg/cm² of Gold, at 9.750 MeV/u:\n"
            "  6+  30.00 %\n"
            "  5+  70.00 %\n"
            "Mean charge 5.30, width 0.46\n"
            "Equilibrium: reached at 25 µg/cm² (every fraction within 1 percentage point of the exit distribution "
            "from there on)\n"
            "Best thickness for 6+: 10 µg/cm² (100.00 %)\n");
  EXPECT_EQ(summaryText(summaryOf(carbonRun({{10, 100}, {20, 50}}), std::nullopt)),
            "Charge states after 20 µg/cm² of Gold, at 10.000 MeV/u:\n"
            "  6+  50.00 %\n"
            "  5+  50.00 %\n"
            "Mean charge 5.50, width 0.50\n"
            "Equilibrium: not reached (the fractions still move by more than 1 percentage point at the end of the "
            "run)\n");
}

// The best thickness says when the largest fraction is the exit's, where a thicker target could
// give more, and when the charge state never matters in the run; in the console and the JSON.
TEST(Summary, TheBestThicknessSaysWhenItIsAtTheExitOrNeverAboveOnePercent) {
  struct Case {
    int32_t charge;
    const char* line;
    const char* note;  // in summary.json; empty for none
  };
  const Case cases[] = {
      {6, "Best thickness for 6+: 10 µg/cm² (100.00 %)\n", ""},
      {5, "Best thickness for 5+: 20 µg/cm² (50.00 %); still rising at the exit: a thicker target gives more\n",
       "still rising at the exit: a thicker target gives more"},
      {3, "Best thickness for 3+: 10 µg/cm² (0.00 %); 3+ never exceeds 1 % in this run\n",
       "3+ never exceeds 1 % in this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charge);
    const RunSummary summary = summaryOf(carbonRun({{10, 100}, {20, 50}}), c.charge);
    const std::string text = summaryText(summary);
    EXPECT_EQ(text.substr(text.find("Best")), c.line);
    const auto best = nlohmann::json::parse(summaryJson(summary))["best"];
    EXPECT_EQ(best.value("note", ""), c.note);
  }
}

// One exit mean charge: the calculation's qmean_out of the last row, bit for bit, and the width
// of the table, wherever the summary gives them.
TEST(Summary, TheExitMeanChargeIsTheLastRowsQmeanOut) {
  std::vector<ThicknessRow> rows = carbonRun({{10, 100}, {20, 50}});
  rows.back().QmOut = 5.4999995f;  // the calculation's own sum, a float away from the fractions' mean
  const RunSummary summary = summaryOf(rows, std::nullopt);
  EXPECT_EQ(summary.exitMoments.mean, static_cast<double>(rows.back().QmOut));
  const auto exit = nlohmann::json::parse(summaryJson(summary))["exit"];
  EXPECT_EQ(exit["qmean"].dump(), "5.4999995");
  EXPECT_EQ(exit["width"].dump(), "0.5");
}

TEST(Summary, JsonHoldsTheKeysOfTheRunInOrderWithShortestDigits) {
  const std::string text = summaryJson(summaryOf(settlingRun(), 5));
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "inputs", "final_energy_MeV_u", "exit", "equilibrium",
                                            "charge_states", "best", "integrator_steps", "warnings"}));
  EXPECT_EQ(json["version"], korvelVersion());
  EXPECT_EQ(json["inputs"]["projectile"].dump(), R"({"element":"C","z":6,"charge":6,"mass":12.0,"energy":10.0})");
  EXPECT_EQ(json["inputs"]["target"].dump(),
            R"({"element":"Au","z":79,"mass":196.97,"density":19.32,"thickness":0.05})");
  EXPECT_EQ(json["inputs"]["stopping"], nullptr);
  EXPECT_EQ(json["inputs"]["cross_sections"].size(), 38u);
  EXPECT_EQ(json["inputs"]["cross_sections"]["1s Ionization"], 1.2);
  EXPECT_EQ(json["inputs"]["output"].dump(), R"({"classic":false,"full_report":true})");
  EXPECT_EQ(json["final_energy_MeV_u"], 9.75);
  EXPECT_EQ(json["exit"].dump(),
            R"({"thickness_ug_cm2":50.0,"fractions":{"6":30.0,"5":70.0,"4":0.0,"3":0.0,"2":0.0,"1":0.0,"0":0.0},)"
            R"("qmean":5.3,"width":0.45825756})");
  EXPECT_EQ(json["equilibrium"].dump(),
            R"({"thickness_ug_cm2":25.0,"tolerance_pp":1.0,"settled_from_ug_cm2":25.0,"reason":null})");
  EXPECT_EQ(json["charge_states"].dump(),
            R"([{"charge":6,"max_fraction":100.0,"thickness_ug_cm2":10.0},)"
            R"({"charge":5,"max_fraction":70.0,"thickness_ug_cm2":30.0}])");
  EXPECT_EQ(json["best"].dump(), R"({"charge":5,"fraction":70.0,"thickness_ug_cm2":30.0})");
  EXPECT_EQ(json["integrator_steps"], 35);
  EXPECT_EQ(json["warnings"], nlohmann::json::array());
  EXPECT_EQ(text.back(), '\n');
}

TEST(Summary, JsonOfARunWithoutEquilibriumOrBest) {
  const auto json = nlohmann::ordered_json::parse(summaryJson(summaryOf(carbonRun({{10, 100}, {20, 50}}), std::nullopt)));
  EXPECT_FALSE(json.contains("best"));
  EXPECT_EQ(json["equilibrium"]["thickness_ug_cm2"], nullptr);
  EXPECT_EQ(json["equilibrium"]["settled_from_ug_cm2"], 20.0);
  EXPECT_EQ(json["equilibrium"]["reason"], "the fractions still move by more than 1 percentage point at the end of the run");
}

TEST(Summary, RefusesABestChargeTheRunCannotHave) {
  const auto summary = summarizeRun(carbonOnGold(), settlingRun(), 1.0, 7);
  ASSERT_TRUE(std::holds_alternative<Problem>(summary));
  EXPECT_EQ(std::get<Problem>(summary).message, "--best: found 7; accepted: a charge state of the run, from 0 to 6");
}

TEST(Validity, WarnsOfSlowHeavyIonsTheElectronLimitAndEnergiesOutsideTheTrustedRange) {
  CaseInputs krypton;
  krypton.projectile = {36, 26, 84.0f, 20.0f};
  ThicknessRow row = rowWith(36, 100.0f, {{26, 99.9f}, {8, 0.1f}});
  row.energy = 19.0f;
  EXPECT_EQ(validityWarnings(krypton, {row}), std::vector<std::string>{});

  CaseInputs uranium;
  uranium.projectile = {92, 70, 238.0f, 2.0f};
  ThicknessRow slowed = rowWith(92, 2500.0f, {{70, 99.8f}, {64, 0.2f}});
  slowed.energy = 0.5f;
  EXPECT_EQ(validityWarnings(uranium, {rowWith(92, 100.0f, {{70, 100.0f}}), slowed}),
            (std::vector<std::string>{
                "ZP/v = 20.50 at 0.500 MeV/u exceeds 2: capture into shells above n = 3, which the model leaves out, "
                "dominates there, and the computed charge states come out too high",
                "0.20 % of the ions carry 28 electrons at 2500 µg/cm²: the model holds at most 28, so the ions that "
                "would take more are missing and the charge states come out too high",
                "the energy 0.500 MeV/u lies outside 1 to 1000 MeV/u, the range over which the model's charge states "
                "are to be trusted"}));

  CaseInputs fast = krypton;
  fast.projectile.energy = 1500.0f;
  EXPECT_EQ(validityWarnings(fast, {}),
            std::vector<std::string>{"the energy 1500.000 MeV/u lies outside 1 to 1000 MeV/u, the range over which "
                                     "the model's charge states are to be trusted"});
  EXPECT_NEAR(ionVelocity(25.0), 31.13, 0.01);  // 25 MeV/u: β = 0.2271
}

}  // namespace

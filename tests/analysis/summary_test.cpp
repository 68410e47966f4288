#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/validity.h"
#include "tests/support/element_target.h"
#include "tests/support/outcome.h"
#include "tests/support/run_fixtures.h"

namespace {

CaseInputs carbonOnGold() {
  CaseInputs inputs;
  inputs.projectile = {6, 6, 12.0f, 10.0f};
  inputs.layers = {elementTarget(79, 196.97f, 19.32f, 0.05f)};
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
            "Energy loss not followed (stopping model off): the energy stays the incident one\n"
            "Equilibrium: reached at 25 µg/cm² (every fraction within 1 percentage point of the exit distribution "
            "from there on)\n"
            "Best thickness for 6+: 10 µg/cm² (100.00 %)\n");
  EXPECT_EQ(summaryText(summaryOf(carbonRun({{10, 100}, {20, 50}}), std::nullopt)),
            "Charge states after 20 µg/cm² of Gold, at 10.000 MeV/u:\n"
            "  6+  50.00 %\n"
            "  5+  50.00 %\n"
            "Mean charge 5.50, width 0.50\n"
            "Energy loss not followed (stopping model off): the energy stays the incident one\n"
            "Equilibrium: not reached (the fractions still move by more than 1 percentage point at the end of the "
            "run)\n");
}

TEST(Summary, JsonHoldsTheKeysOfTheRunInOrderWithShortestDigits) {
  const std::string text = summaryJson(summaryOf(settlingRun(), 5));
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "inputs", "final_energy_MeV_u", "energy_lost_MeV_u",
                                            "energy_lost_percent", "range_mg_cm2", "exit", "equilibrium",
                                            "charge_states", "best", "integrator_steps", "warnings"}));
  EXPECT_EQ(json["version"], korvelVersion());
  EXPECT_EQ(json["inputs"]["projectile"].dump(), R"({"element":"C","z":6,"charge":6,"mass":12.0,"energy":10.0})");
  EXPECT_EQ(json["inputs"]["target"].dump(),
            R"({"element":"Au","z":79,"mass":196.97,"density":19.32,"thickness":0.05})");
  EXPECT_EQ(json["inputs"]["stopping"].dump(), R"({"model":"off"})");
  EXPECT_EQ(json["inputs"]["cross_sections"].size(), 38u);
  EXPECT_EQ(json["inputs"]["cross_sections"]["1s Ionization"], 1.2);
  EXPECT_EQ(json["inputs"]["output"].dump(), R"({"classic":false,"full_report":true})");
  EXPECT_EQ(json["final_energy_MeV_u"], 9.75);
  EXPECT_EQ(json["range_mg_cm2"], nullptr);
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

// With the built-in model the summary gives the energy after the target, the energy lost and
// the range at the incident energy, and names the model and its charge among the inputs.
TEST(Summary, TheEnergyAnswersOfTheBuiltinModel) {
  CaseInputs inputs = carbonOnGold();
  inputs.stopping.model = StoppingModel::kBuiltin;
  inputs.stopping.charge = EffectiveCharge::kHubert;
  inputs.stopping.range = 12.3456789;
  const RunSummary summary = valueOf(summarizeRun(inputs, settlingRun(), kDefaultEquilibriumTolerance, std::nullopt));
  const std::string text = summaryText(summary);
  EXPECT_NE(text.find("Mean charge 5.30, width 0.46\n"
                      "Energy after the target 9.750 MeV/u: 0.250 MeV/u lost (2.50 %); range in Gold 12.35 mg/cm²\n"),
            std::string::npos)
      << text;
  const auto json = nlohmann::ordered_json::parse(summaryJson(summary));
  EXPECT_EQ(json["inputs"]["stopping"].dump(), R"({"model":"builtin","charge":"hubert"})");
  EXPECT_EQ(json["final_energy_MeV_u"], 9.75);
  EXPECT_EQ(json["energy_lost_MeV_u"], 0.25);
  EXPECT_EQ(json["energy_lost_percent"], 2.5);
  EXPECT_EQ(json["range_mg_cm2"], 12.345679);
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
                "the energy falls to 0.500 MeV/u in the target, below 1 MeV/u, where the ion is slower than the "
                "target's electrons and the models lose their footing: the charge states of the thicknesses reached "
                "below it are not to be trusted"}));

  CaseInputs fast = krypton;
  fast.projectile.energy = 1500.0f;
  EXPECT_EQ(validityWarnings(fast, {}),
            std::vector<std::string>{"the energy 1500.000 MeV/u lies outside 1 to 1000 MeV/u, the range over which "
                                     "the model's charge states are to be trusted"});
  EXPECT_NEAR(ionVelocity(25.0), 31.13, 0.01);  // 25 MeV/u: β = 0.2271
}

}  // namespace

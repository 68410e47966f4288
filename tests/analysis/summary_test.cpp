/*
 * Fixes what the summary of a run says, as console text and as JSON, and when its warnings appear.
 * The rows are written by hand rather than calculated, so the expected numbers can be followed on
 * paper. The summary tests pass them through summarizeRun and then summaryText or summaryJson; the
 * validity and comparison tests call the warning functions directly. Whole strings are compared in
 * many places, so a changed wording, digit or key order fails here.
 */
#include "analysis/summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/empirical_comparison.h"
#include "analysis/validity.h"
#include "tests/support/element_target.h"
#include "case/strings.h"
#include "tests/support/outcome.h"
#include "tests/support/run_fixtures.h"

namespace {

// Bare carbon of 10 MeV/u on 50 µg/cm² of gold, with the stopping model left off. The one changed
// factor, index 12, has to reappear in the JSON under \"1s Ionization\".
CaseInputs carbonOnGold() {
  CaseInputs inputs;
  inputs.projectile = {6, 6, 12.0f, 10.0f};
  inputs.layers = {elementTarget(79, 196.97f, 19.32f, 0.05f)};
  inputs.userFactor[12] = 1.2f;
  return inputs;
}

// Without a best charge the summary carries no best thickness at all.
RunSummary summaryOf(const std::vector<ThicknessRow>& rows, std::optional<int32_t> best) {
  return valueOf(summarizeRun(carbonOnGold(), rows, {}, kDefaultEquilibriumTolerance, best));
}

// Settles at 25 µg/cm², exactly the middle of the run. The exit energy of 9.75 MeV/u stands for a
// loss of 0.25 from the incident 10, and the five rows of 7 steps add up to 35.
std::vector<ThicknessRow> settlingRun() {
  std::vector<ThicknessRow> rows = carbonRun({{10, 100}, {20, 70}, {25, 30.5f}, {30, 30}, {50, 30}});
  rows.back().energy = 9.75f;
  for (ThicknessRow& row : rows) {
    row.integratorSteps = 7;
  }
  return rows;
}

TEST(Summary, TheConsoleTextGivesTheExitDistributionEquilibriumAndBestThickness) {
  // Mean 0.3·6 + 0.7·5 = 5.30 and width √(0.3·0.7) = 0.46. The mean lies 5.94 − 5.30 = 0.64 below
  // the band, more than half a charge, hence the warning. The energy quoted is that of the last
  // row, even with the stopping model off.
  EXPECT_EQ(summaryText(summaryOf(settlingRun(), 6)),
            "Charge states after 50 µg/cm² of Gold, at 9.750 MeV/u:\n"
            "  6+  30.00 %\n"
            "  5+  70.00 %\n"
            "Mean charge 5.30, width 0.46\n"
            "Energy loss not followed (stopping model off): the energy stays the incident one\n"
            "Empirical equilibrium mean charge at 9.750 MeV/u: 5.94\n"
            "  Schiwietz-Grande 2001, solids: 5.94 (G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods B 175-177 (2001) "
            "125)\n"
            "Warning: the model's equilibrium mean charge 5.30 lies 0.64 below the empirical band 5.94 at "
            "9.750 MeV/u: trust the model here: its subshell rates hold for fast ions with few electrons, where the "
            "formulas, fitted to the mean charges of all ions, scatter by more\n"
            "Equilibrium: reached at 25 µg/cm² (every fraction within 1 percentage point of the exit distribution "
            "from there on)\n"
            "Best thickness for 6+: 10 µg/cm² (100.00 %)\n");
  // The mean of 5.50 lies 0.44 below 5.94, within half a charge, so no warning is printed. The
  // thickness in the heading is the last row's 20 µg/cm², not the 50 of the target.
  EXPECT_EQ(summaryText(summaryOf(carbonRun({{10, 100}, {20, 50}}), std::nullopt)),
            "Charge states after 20 µg/cm² of Gold, at 10.000 MeV/u:\n"
            "  6+  50.00 %\n"
            "  5+  50.00 %\n"
            "Mean charge 5.50, width 0.50\n"
            "Energy loss not followed (stopping model off): the energy stays the incident one\n"
            "Empirical equilibrium mean charge at 10.000 MeV/u: 5.94\n"
            "  Schiwietz-Grande 2001, solids: 5.94 (G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods B 175-177 (2001) "
            "125)\n"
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
  // 6+ peaks in the first row and needs no note. 5+ goes from 0 to 50 % and peaks in the last row,
  // so its maximum may lie beyond the run. 3+ is 0 in both rows, and the first of the equal rows
  // is named.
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
    // The text is taken from \"Best\" to its end, so this also requires the best thickness to be
    // the last line.
    EXPECT_EQ(text.substr(text.find("Best")), c.line);
    const auto best = nlohmann::json::parse(summaryJson(summary))["best"];
    // value() yields the empty string when the key is absent, which is how a case without a note
    // passes.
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
  // The fractions alone would give 5.5, so these digits show that the mean was taken from QmOut.
  // The width still comes from the fractions.
  EXPECT_EQ(exit["qmean"].dump(), "5.4999995");
  EXPECT_EQ(exit["width"].dump(), "0.5");
}

TEST(Summary, JsonHoldsTheKeysOfTheRunInOrderWithShortestDigits) {
  const std::string text = summaryJson(summaryOf(settlingRun(), 5));
  // ordered_json keeps the keys as they stand in the text; plain nlohmann::json sorts them, and
  // the order could not be checked.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "inputs", "final_energy_MeV_u", "energy_lost_MeV_u",
                                            "energy_lost_percent", "range_mg_cm2", "exit", "empirical", "equilibrium",
                                            "charge_states", "best", "integrator_steps", "warnings"}));
  EXPECT_EQ(json["version"], korvelVersion());
  EXPECT_EQ(json["inputs"]["projectile"].dump(), R"({"element":"C","z":6,"charge":6,"mass":12.0,"energy":10.0})");
  EXPECT_EQ(json["inputs"]["target"].dump(),
            R"({"element":"Au","z":79,"mass":196.97,"density":19.32,"thickness":0.05})");
  EXPECT_EQ(json["inputs"]["stopping"].dump(), R"({"model":"off"})");
  // Factors left at their defaults are listed as well, not just the one that was changed.
  EXPECT_EQ(json["inputs"]["cross_sections"].size(), 38u);
  // 1.2f widened to double would be 1.2000000477 and fail this comparison; the number has to be
  // written with the shortest digits of the float.
  EXPECT_EQ(json["inputs"]["cross_sections"]["1s Ionization"], 1.2);
  EXPECT_EQ(json["inputs"]["output"].dump(), R"({"classic":false,"full_report":true})");
  EXPECT_EQ(json["final_energy_MeV_u"], 9.75);
  // With the stopping model off there is no range, and the key stays with a null value.
  EXPECT_EQ(json["range_mg_cm2"], nullptr);
  EXPECT_EQ(json["exit"].dump(),
            R"({"thickness_ug_cm2":50.0,"fractions":{"6":30.0,"5":70.0,"4":0.0,"3":0.0,"2":0.0,"1":0.0,"0":0.0},)"
            R"("qmean":5.3,"width":0.45825756})");
  EXPECT_EQ(json["equilibrium"].dump(),
            R"({"thickness_ug_cm2":25.0,"tolerance_pp":1.0,"settled_from_ug_cm2":25.0,"reason":null})");
  // 5+ reaches 70 % at both 30 and 50 µg/cm²; the first is reported, here and under \"best\".
  EXPECT_EQ(json["charge_states"].dump(),
            R"([{"charge":6,"max_fraction":100.0,"thickness_ug_cm2":10.0},)"
            R"({"charge":5,"max_fraction":70.0,"thickness_ug_cm2":30.0}])");
  EXPECT_EQ(json["best"].dump(), R"({"charge":5,"fraction":70.0,"thickness_ug_cm2":30.0})");
  EXPECT_EQ(json["integrator_steps"], 35);
  // The formula's charge and the band are copied from the output itself, so this comparison checks
  // the structure and the other values; the check of the band's lower end below ties the number to
  // 5.94.
  EXPECT_EQ(json["empirical"].dump(),
            R"({"energy_MeV_u":9.75,"target_phase":"solid","formulas":[{"name":"Schiwietz-Grande 2001, solids",)"
            R"("source":"G. Schiwietz, P.L. Grande, Nucl. Instrum. Methods B 175-177 (2001) 125","qmean":)" +
                json["empirical"]["formulas"][0]["qmean"].dump() + R"(,"width":null}],"band":{"lowest":)" +
                json["empirical"]["band"]["lowest"].dump() + R"(,"highest":)" +
                json["empirical"]["band"]["highest"].dump() + "}}");
  EXPECT_NEAR(json["empirical"]["band"]["lowest"].get<double>(), 5.94, 0.005);
  EXPECT_EQ(json["warnings"].size(), 1u);  // the model's 5.30 lies below the band
  EXPECT_EQ(text.back(), '\n');
}

// With the built-in model the summary gives the energy after the target, the energy lost and
// the range at the incident energy, and names the model and its charge among the inputs.
TEST(Summary, TheEnergyAnswersOfTheBuiltinModel) {
  CaseInputs inputs = carbonOnGold();
  inputs.stopping.model = StoppingModel::kBuiltin;
  inputs.stopping.charge = EffectiveCharge::kHubert;
  // The range is handed in with the inputs and only reported by the summary: rounded to 12.35 in
  // the text, and with the digits of a float, 12.345679, in the JSON.
  inputs.stopping.range = 12.3456789;
  const RunSummary summary =
      valueOf(summarizeRun(inputs, settlingRun(), {}, kDefaultEquilibriumTolerance, std::nullopt));
  const std::string text = summaryText(summary);
  EXPECT_NE(text.find("Mean charge 5.30, width 0.46\n"
                      "Energy after the target 9.750 MeV/u: 0.250 MeV/u lost (2.50 %); range in Gold 12.35 mg/cm²\n"),
            std::string::npos)
      << text;
  const auto json = nlohmann::ordered_json::parse(summaryJson(summary));
  EXPECT_EQ(json["inputs"]["stopping"].dump(), R"({"model":"builtin","charge":"hubert"})");
  EXPECT_EQ(json["final_energy_MeV_u"], 9.75);
  EXPECT_EQ(json["energy_lost_MeV_u"], 0.25);
  // 0.25 of the incident 10 MeV/u.
  EXPECT_EQ(json["energy_lost_percent"], 2.5);
  EXPECT_EQ(json["range_mg_cm2"], 12.345679);
}

TEST(Summary, JsonOfARunWithoutEquilibriumOrBest) {
  const auto json = nlohmann::ordered_json::parse(summaryJson(summaryOf(carbonRun({{10, 100}, {20, 50}}), std::nullopt)));
  // An unrequested best thickness has no key, whereas an equilibrium not reached keeps its keys: a
  // null thickness, the reason, and the last row as the start of the settled stretch.
  EXPECT_FALSE(json.contains("best"));
  EXPECT_EQ(json["equilibrium"]["thickness_ug_cm2"], nullptr);
  EXPECT_EQ(json["equilibrium"]["settled_from_ug_cm2"], 20.0);
  EXPECT_EQ(json["equilibrium"]["reason"], "the fractions still move by more than 1 percentage point at the end of the run");
}

TEST(Summary, RefusesABestChargeTheRunCannotHave) {
  // Carbon has no seventh electron to lose. The refusal comes back as a Problem in place of the
  // summary, with the same message as bestThickness gives.
  const auto summary = summarizeRun(carbonOnGold(), settlingRun(), {}, 1.0, 7);
  ASSERT_TRUE(std::holds_alternative<Problem>(summary));
  EXPECT_EQ(std::get<Problem>(summary).message, "--best: found 7; accepted: a charge state of the run, from 0 to 6");
}

TEST(Validity, WarnsOfSlowHeavyIonsTheElectronLimitAndEnergiesOutsideTheTrustedRange) {
  CaseInputs krypton;
  krypton.projectile = {36, 26, 84.0f, 20.0f};
  // 8+ krypton carries 28 electrons, but 0.1 % of it without refresh rows brings no warning. ZP/v
  // is about 36/27.3 = 1.3 at 19 MeV/u, below the limit of 2.
  ThicknessRow row = rowWith(36, 100.0f, {{26, 99.9f}, {8, 0.1f}});
  row.energy = 19.0f;
  EXPECT_EQ(validityWarnings(krypton, {row}, {}), std::vector<std::string>{});

  CaseInputs uranium;
  uranium.projectile = {92, 70, 238.0f, 2.0f};
  ThicknessRow slowed = rowWith(92, 2500.0f, {{70, 99.8f}, {64, 0.2f}});
  slowed.energy = 0.5f;
  // At 0.5 MeV/u v is 4.49 Bohr velocities, so ZP/v = 92/4.49 = 20.50. The incident 2 MeV/u
  // already gives about 10, yet the warning quotes the slowed ion's value.
  EXPECT_EQ(validityWarnings(uranium, {rowWith(92, 100.0f, {{70, 100.0f}}), slowed}, {}),
            (std::vector<std::string>{
                "ZP/v = 20.50 at 0.500 MeV/u exceeds 2: capture into shells above n = 3, which the model leaves out, "
                "dominates there, and the computed charge states come out too high",
                "the energy falls to 0.500 MeV/u in the target, below 1 MeV/u: the ion is slower than the target's "
                "electrons there, the models lose their footing, and the charge states of the thicknesses reached "
                "below it are not to be trusted"}));

  CaseInputs fast = krypton;
  fast.projectile.energy = 1500.0f;
  // There are no rows here, so the warning must come from the incident energy.
  EXPECT_EQ(validityWarnings(fast, {}, {}),
            std::vector<std::string>{"the energy 1500.000 MeV/u lies outside 1 to 1000 MeV/u: the model's charge "
                                     "states are to be trusted in that range only"});
  // The velocity is in units of the Bohr velocity, β divided by the fine-structure constant:
  // 0.2271 · 137.04 ≈ 31.1.
  EXPECT_NEAR(ionVelocity(25.0), 31.13, 0.01);  // 25 MeV/u: β = 0.2271
}

// The 28-electron warning weighs the capture out of the 28-electron states: nickel-like krypton
// 8+ in carbon (6.022e17/12 atoms per µg/cm²) with a capture into n = 3 of 64e-20 cm², so into
// n = 4 of 27e-20 cm²: 1 % of the ions with 28 electrons over 10 µg/cm² moves 0.14 percentage
// points.
TEST(Validity, The28ElectronWarningFiresOnlyWhenCaptureCouldMoveAFractionByMoreThanATenthOfAPoint) {
  CaseInputs krypton;
  // 9+ krypton enters with 27 electrons, so its fraction with 28 starts from 0 at the surface.
  krypton.projectile = {36, 9, 84.0f, 20.0f};
  krypton.layers = {elementTarget(6, 12.0f, 2.0f, 0.1f)};
  RefreshRow refresh;
  // These four add up to the capture into n = 3: 30 + 20 + 10 + 4 = 64. Scaled by (3/4)³ = 27/64,
  // they give the 27 for n = 4.
  refresh.reference[3] = 30.0f;  // MEC 3s, 3p, 3d
  refresh.reference[4] = 20.0f;
  refresh.reference[5] = 10.0f;
  refresh.reference[11] = 4.0f;  // REC 3d
  // 36 − 8 = 28 electrons for the given percentage; the other ions carry 27.
  const auto with28 = [](float thickness, float percent) { return rowWith(36, thickness, {{8, percent}, {9, 100.0f - percent}}); };
  struct Case {
    const char* what;
    CaseInputs inputs;
    std::vector<ThicknessRow> rows;
    double shift;
  };
  CaseInputs nickelLike = krypton;
  nickelLike.projectile.charge = 8;
  // Carbon has 5.018e16 atoms per µg/cm², times 27e-20 cm² a chance of 0.01355 per µg/cm². Case
  // one: trapezoids of 5 and 10 percent·µg/cm² give 15 · 0.01355 = 0.2032. Case three would give
  // 1995 · 0.01355 = 27, so the cap of 1 % applies. Case four falls from 100 % to 0 within 1
  // µg/cm²: 50 · 0.01355 = 0.6775.
  const Case cases[] = {
      {"1 % over 20 µg/cm², by the trapezoids from 0", krypton, {with28(10, 1), with28(20, 1)}, 0.2032},
      {"0.4 % over the same", krypton, {with28(10, 0.4f), with28(20, 0.4f)}, 0.0813},
      {"a thick target, capped at the largest 28-electron fraction", krypton, {with28(10, 1), with28(2000, 1)}, 1.0},
      {"incident ions with 28 electrons, stripped within 1 µg/cm²", nickelLike, {with28(1, 0)}, 0.6775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(electronLimitShift(c.inputs, c.rows, {refresh}).percentagePoints, c.shift, 5e-4);
    // The second case, at 0.0813, stays below the threshold of 0.1 and must remain silent.
    EXPECT_EQ(validityWarnings(c.inputs, c.rows, {refresh}).size(), c.shift > 0.1 ? 1u : 0u);
  }
  // Both rows hold 1 %, and the message names the first of them, at 10 µg/cm².
  EXPECT_EQ(validityWarnings(krypton, {with28(10, 1), with28(20, 1)}, {refresh}).front(),
            "the 28-electron limit moves the fractions by about 0.2 percentage points: up to 1.00 % of the ions carry "
            "28 electrons (at 10 µg/cm²), and capture into n = 4, which the model leaves out, would take about 0.2 % "
            "of all ions beyond 28; the charge states come out too high by about as much");
  // From 100 % at the surface to 20 % at 10 µg/cm²: 60 · 10 · 0.01355 = 8.1. The headline is the
  // part of the warning before its colon.
  EXPECT_EQ(warningHeadline(validityWarnings(nickelLike, {with28(10, 20)}, {refresh}).front()),
            "the 28-electron limit moves the fractions by about 8.1 percentage points");
}

// The empirical band warns of a model outside it by more than half a charge, and says which to
// trust; a run short of equilibrium only when its mean charge has already passed the band.
TEST(EmpiricalComparison, WarnsWhenTheModelLiesOutsideTheBandAndSaysWhichToTrust) {
  CaseInputs uranium;
  uranium.projectile = {92, 64, 238.0f, 11.4f};
  uranium.layers = {elementTarget(6, 12.011f, 2.0f, 5.0f)};
  const EmpiricalComparison comparison = empiricalComparison(uranium, 11.4f);
  ASSERT_TRUE(comparison.charges.band);
  // The tested mean charges are set relative to the band's edges, so the cases don't depend on the
  // exact values of the formulas.
  const double highest = comparison.charges.band->highest;
  EXPECT_EQ(comparison.phase, TargetPhase::solid);
  EXPECT_EQ(comparison.charges.estimates.size(), 2u);  // a solid's fit and the carbon foils'
  // 0.4 above the band is within the half charge allowed; 0.6 is not.
  EXPECT_EQ(empiricalBandWarning(highest + 0.4, 64, true, comparison, false), "");
  // rfind with position 0 can match only at the start, so a result of 0 means that the warning
  // begins with this text. An ion that entered at 64+ has risen past the band, which further
  // matter would not explain, so it is warned of before equilibrium.
  EXPECT_EQ(empiricalBandWarning(highest + 0.6, 64, false, comparison, false).rfind(
                "the model's mean charge after the target " + fixedText(highest + 0.6, 2) +
                " (still on its way to equilibrium) lies 0.60 above", 0), 0u);
  // Entering at 90+, the same mean is still coming down from above, and the missing equilibrium
  // explains it.
  EXPECT_EQ(empiricalBandWarning(highest + 0.6, 90, false, comparison, false), "") << "still falling towards the band";
  // Here the last argument is true, and the advice turns from the model to the formulas.
  const std::string trustFormulas = empiricalBandWarning(highest + 10.0, 64, true, comparison, true);
  EXPECT_NE(trustFormulas.find("lies 10.00 above the empirical band"), std::string::npos) << trustFormulas;
  EXPECT_NE(trustFormulas.find("trust the empirical formulas here"), std::string::npos) << trustFormulas;
  EXPECT_NE(empiricalBandWarning(comparison.charges.band->lowest - 1.0, 64, true, comparison, false).find(
                "below the empirical band"), std::string::npos);
  CaseInputs gas = uranium;
  // Argon replaces carbon and nothing else changes, so the different phase follows from the target
  // alone.
  gas.layers = {elementTarget(18, 39.95f, 1.4f, 5.0f)};
  EXPECT_EQ(empiricalComparison(gas, 11.4f).phase, TargetPhase::gas);
}

}  // namespace

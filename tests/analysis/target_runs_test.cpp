// Runs of targets of several elements and of stacks of layers, against the element's run, the
// one layer of the summed thickness and the layers calculated one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sstream>

#include "analysis/case_run.h"
#include "case/case_file.h"
#include "tests/support/outcome.h"
#include "tests/support/program_folder.h"

namespace {

constexpr const char* kArgon = "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 10.0\n";

CaseInputs caseOf(const std::string& rest) {
  return valueOf(resolveCase(valueOf(parseCase(std::string(kArgon) + rest, "case.toml", "."))));
}

class TargetRuns : public ProgramFolder {
 protected:
  TargetRuns() : ProgramFolder("korvel-target-runs-") {}

  CaseRun run(const CaseInputs& inputs) {
    CaseRunSettings settings;
    settings.folder = folder_ / std::to_string(++runs_);
    std::filesystem::create_directories(settings.folder);
    CaseRun result = calculateCase(inputs, settings);
    EXPECT_EQ(result.outcome.status, CalculationStatus::Completed) << result.outcome.message;
    EXPECT_FALSE(result.problem.has_value());
    return result;
  }

 private:
  int runs_ = 0;
};

bool sameBits(const ThicknessRow& a, const ThicknessRow& b) {
  return a.thickness == b.thickness && std::memcmp(&a, &b, sizeof a) == 0;
}

// A formula of one element follows the path of a compound, and gives the element's numbers to
// the last bit, with and without energy loss (where the set is recomputed at every refresh).
TEST_F(TargetRuns, AFormulaOfOneElementGivesTheElementsNumbersBitForBit) {
  for (const char* stopping : {"", "[stopping]\npoints = [[9.0, 1.6], [10.0, 1.5]]\n"}) {
    const CaseRun element = run(caseOf(std::string("[target]\nelement = \"C\"\nthickness = 0.3\n") + stopping));
    const CaseRun formula = run(caseOf(std::string("[target]\nformula = \"C\"\nthickness = 0.3\n") + stopping));
    ASSERT_EQ(element.rows.size(), formula.rows.size());
    for (size_t i = 0; i < element.rows.size(); ++i) EXPECT_TRUE(sameBits(element.rows[i], formula.rows[i])) << i;
    ASSERT_EQ(element.refreshes.size(), formula.refreshes.size());
    EXPECT_GT(element.refreshes.size(), std::string(stopping).empty() ? 0u : 1u);
    for (size_t i = 0; i < element.refreshes.size(); ++i) {
      EXPECT_EQ(std::memcmp(element.refreshes[i].reference.data(), formula.refreshes[i].reference.data(),
                            sizeof element.refreshes[i].reference), 0);
    }
  }
}

// Two layers of one material are one target of their summed thickness: the populations, the
// ladder of output thicknesses and the refreshes of the cross sections go on across the
// boundary, and the set computed there for the second layer is the one of the last refresh. A
// boundary off the ladder adds its own row, and the interval that ends there is integrated in
// two parts: within 0.05 percentage points. (At one energy: with the energy loss followed, a
// layer's entrance is a refresh of its own.)
TEST_F(TargetRuns, TwoLayersOfOneMaterialAreOneLayerOfTheirSummedThickness) {
  const std::string atOneEnergy = "[stopping]\nmodel = \"off\"\n";
  const CaseRun whole = run(caseOf("[target]\nmaterial = \"mylar\"\nthickness = 0.4\n" + atOneEnergy));
  for (const char* split : {"0.1", "0.123"}) {
    const CaseRun stack = run(caseOf(std::string("[[layer]]\nmaterial = \"mylar\"\nthickness = ") + split +
                                     "\n[[layer]]\nmaterial = \"mylar\"\nthickness = " +
                                     (split == std::string("0.1") ? "0.3" : "0.277") + "\n" + atOneEnergy));
    std::map<float, const ThicknessRow*> byThickness;
    for (const ThicknessRow& row : whole.rows) byThickness[row.thickness] = &row;
    size_t common = 0;
    double largest = 0.0;
    for (const ThicknessRow& row : stack.rows) {
      const auto match = byThickness.find(row.thickness);
      if (match == byThickness.end()) continue;
      ++common;
      for (size_t n = 0; n < row.fractions.size(); ++n) {
        largest = std::max(largest, std::abs(static_cast<double>(row.fractions[n] - match->second->fractions[n])));
      }
    }
    EXPECT_EQ(common, whole.rows.size()) << split;  // the stack's rows are the one target's and its boundary
    EXPECT_LT(largest, 0.05) << split;
    EXPECT_EQ(stack.rows.back().layer, 2);
  }
  // A boundary on the ladder of the one target leaves every row as it is, bit for bit.
  const CaseRun onTheLadder = run(caseOf("[[layer]]\nmaterial = \"mylar\"\nthickness = 0.1\n"
                                         "[[layer]]\nmaterial = \"mylar\"\nthickness = 0.3\n" + atOneEnergy));
  ASSERT_EQ(onTheLadder.rows.size(), whole.rows.size());
  for (size_t i = 0; i < whole.rows.size(); ++i) {
    ThicknessRow row = onTheLadder.rows[i];
    EXPECT_EQ(row.layer, row.thickness <= 100.0f ? 1 : 2);
    row.layer = 1;
    EXPECT_TRUE(sameBits(row, whole.rows[i])) << row.thickness;
  }
}

// The rows of layer 2 of a stack are those of a calculation of that layer alone that starts
// from the populations and the energy at the exit of layer 1; so C then Au and Au then C differ.
TEST_F(TargetRuns, EachLayerStartsFromTheExitOfTheOneBeforeSoTheOrderMatters) {
  std::map<std::string, std::vector<float>> exits;
  for (const auto& [first, second] : {std::pair{"C", "Au"}, std::pair{"Au", "C"}}) {
    const CaseInputs inputs = caseOf(std::string("[[layer]]\nelement = \"") + first + "\"\nthickness = 0.2\n" +
                                     "[[layer]]\nelement = \"" + second + "\"\nthickness = 0.2\n");
    const CaseRun stack = run(inputs);

    // The same two calculations, by hand.
    struct Exit final : CalculationObserver {
      bool step(const StepRecord& record) override {
        rows.push_back(record.thickness);
        fractions.assign(record.fractions.F.begin(), record.fractions.F.begin() + 19);
        energy = record.energy;
        return true;
      }
      bool finished(const CalculationEnd& end) override {
        exit = end.exit;
        return true;
      }
      LayerEntrance exit;
      std::vector<float> rows, fractions;
      float energy = 0.0f;
    };
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    CalculationServices services{console, {}};
    Exit layer1, layer2;
    ASSERT_EQ(calculate(calculationInputsOf(inputs, 0), services, layer1).status, CalculationStatus::Completed);
    CalculationInputs next = calculationInputsOf(inputs, 1);
    next.entrance = layer1.exit;
    next.energy = layer1.energy;
    EXPECT_EQ(layer1.exit.thickness, 200.0f);
    ASSERT_EQ(calculate(next, services, layer2).status, CalculationStatus::Completed);

    ASSERT_EQ(stack.rows.size(), layer1.rows.size() + layer2.rows.size());
    const ThicknessRow& exit = stack.rows.back();
    EXPECT_EQ(exit.thickness, layer2.rows.back());
    EXPECT_EQ(layer2.rows.back(), 400.0f);
    EXPECT_EQ(std::vector<float>(exit.fractions.begin(), exit.fractions.begin() + 19), layer2.fractions);
    EXPECT_EQ(stack.rows[layer1.rows.size()].layer, 2);
    EXPECT_EQ(stack.rows[layer1.rows.size() - 1].layer, 1);
    exits[first] = layer2.fractions;
  }
  double largest = 0.0;
  for (size_t n = 0; n < exits["C"].size(); ++n) {
    largest = std::max(largest, std::abs(static_cast<double>(exits["C"][n] - exits["Au"][n])));
  }
  EXPECT_GT(largest, 1.0);
}

// Each layer loses energy along its own stopping line from the energy the layer before left.
TEST_F(TargetRuns, EachLayerLosesEnergyByItsOwnStoppingFromTheExitEnergyBefore) {
  const CaseRun stack = run(caseOf("[[layer]]\nelement = \"C\"\nthickness = 0.3\n"
                                   "stopping = {points = [[9.0, 4.0], [10.0, 3.6]]}\n"
                                   "[[layer]]\nelement = \"Au\"\nthickness = 0.3\n"
                                   "stopping = {points = [[9.0, 1.6], [10.0, 1.5]]}\n"));
  const auto boundary =
      std::find_if(stack.rows.begin(), stack.rows.end(), [](const ThicknessRow& row) { return row.layer == 2; });
  ASSERT_NE(boundary, stack.rows.end());
  const ThicknessRow& carbonExit = *(boundary - 1);
  EXPECT_EQ(carbonExit.thickness, 300.0f);
  EXPECT_LT(carbonExit.energy, 10.0f);
  // The gold's first refresh starts from the carbon's exit energy, and its loss per µg/cm² is
  // that of its own, lower, line.
  const auto firstGoldRefresh = std::find_if(stack.refreshes.begin(), stack.refreshes.end(),
                                             [](const RefreshRow& row) { return row.layer == 2; });
  ASSERT_NE(firstGoldRefresh, stack.refreshes.end());
  EXPECT_EQ(firstGoldRefresh->energy, carbonExit.energy);
  EXPECT_EQ(firstGoldRefresh->thickness, 300.0f);
  const double carbonLoss = (10.0 - static_cast<double>(carbonExit.energy)) / 300.0;
  const double goldLoss = static_cast<double>(carbonExit.energy - stack.rows.back().energy) / 300.0;
  EXPECT_NEAR(goldLoss / carbonLoss, 1.55 / 3.8, 0.02);
}

// The summary of a stack tells per layer the exit distribution and energy and the answers.
TEST_F(TargetRuns, TheSummaryOfAStackHasEveryLayersExitAndAnswers) {
  CaseRunSettings settings;
  const CaseInputs inputs = caseOf("[[layer]]\nelement = \"C\"\nthickness = 0.2\n"
                                   "[[layer]]\nelement = \"Au\"\nthickness = 0.2\n[stopping]\nmodel = \"off\"\n");
  const CaseRun stack = run(inputs);
  ASSERT_TRUE(stack.summary.has_value());
  ASSERT_EQ(stack.summary->layers.size(), 2u);
  EXPECT_EQ(stack.summary->layers[0].exit.thickness, 200.0f);
  EXPECT_EQ(stack.summary->layers[1].exit.thickness, 400.0f);
  const std::string json = readBytes(folder_ / "1" / "summary.json");
  EXPECT_NE(json.find("\"layers\": ["), std::string::npos);
  EXPECT_NE(json.find("\"energy_MeV_u\": 10.0"), std::string::npos);
  const std::string fractions = readBytes(folder_ / "1" / "fractions.csv");
  EXPECT_EQ(fractions.substr(0, fractions.find('\n')).substr(fractions.find('\n') - 6), ",layer");
  EXPECT_NE(fractions.find(",1\n220,"), std::string::npos);
  EXPECT_NE(fractions.find(",2\n"), std::string::npos);
}

}  // namespace

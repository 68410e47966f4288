#pragma once
// One calculation of a resolved case, in process: the calculation's inputs from the case, the
// rows of the run for the tables and the summary, the tables into a folder as the run goes, and
// the classic result files when the case asks for them. The command line and the Python module
// both run cases through here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/run_analysis.h"
#include "analysis/run_records.h"
#include "analysis/summary.h"
#include "case/case.h"
#include "case/problem.h"
#include "driver/calculation.h"

// What one calculation of a case gave: how it ended, its rows and, when it completed, its summary.
struct CaseRun {
  CalculationOutcome outcome;
  std::vector<ThicknessRow> rows;
  std::vector<RefreshRow> refreshes;
  std::optional<RunSummary> summary;
  std::optional<Problem> problem;  // a file that could not be written, or a summary rule refused
};

// Settings of a calculation of a case beyond its inputs.
struct CaseRunSettings {
  std::filesystem::path folder;  // the output folder, prepared
  double equilibriumTolerance = kDefaultEquilibriumTolerance;
  std::optional<int32_t> best;
  std::function<void(float thickness)> progress;  // called at every output thickness (µg/cm²)
};

// Calculates the case into the prepared folder: the four tables as the run goes, summary.json,
// and the classic files (and their quadrature diagnostics) when the case asks for them.
CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings);

// Writes a whole text file (summary.json, a case template) in one go.
std::optional<Problem> writeTextFile(const std::filesystem::path& path, const std::string& text);

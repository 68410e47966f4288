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
  bool interrupted = false;        // stopped by CaseRunSettings::interrupt, not by a failure
};

// Settings of a calculation of a case beyond its inputs.
struct CaseRunSettings {
  std::filesystem::path folder;  // the output folder, prepared; empty: no files, the rows alone
  double equilibriumTolerance = kDefaultEquilibriumTolerance;
  std::optional<int32_t> best;
  std::function<void(float thickness)> progress;  // called at every output thickness (µg/cm²)
  std::function<bool()> interrupt;  // asked after every output thickness; true stops the run there
};

// The most the charge-state fractions of an output thickness may miss 100 % by (percentage points).
inline constexpr double kFractionSumTolerance = 0.1;

// The folder in the output folder that holds the classic files while the run goes on.
inline constexpr const char* kClassicStagingFolder = "classic.incomplete";

// Calculates the case into the prepared folder: the four tables under their incomplete names
// as the run goes, the classic files (and their quadrature diagnostics) in kClassicStagingFolder
// when the case asks for them. When the run completes, the tables and the classic files take
// their own names and summary.json comes last; a run that stops leaves no summary.json and its
// files under the incomplete names. An output thickness whose fractions miss 100 % by more than
// kFractionSumTolerance stops the run as an unsound result. Without a folder nothing is
// written: the rows and the summary are the results. The layers of a stack are calculated one
// after the other, each from the populations and the energy at the exit of the one before; the
// integration and the rate constants start afresh at every boundary.
CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings);

// Writes a whole text file (a scan table, a manifest) as writeWholeFile of the tables does:
// under its incomplete name first, then renamed.
std::optional<Problem> writeTextFile(const std::filesystem::path& path, const std::string& text);

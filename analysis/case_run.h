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

// The calculation's inputs of layer `layer` (from 0) of a case: the classic record in the
// calculation's units, a stopping table with all its rows, and the components of a target not
// named as one element.
CalculationInputs calculationInputsOf(const CaseInputs& inputs, size_t layer = 0);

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

// Calculates the case into the prepared folder: the four tables as the run goes, summary.json,
// and the classic files (and their quadrature diagnostics) when the case asks for them. Without
// a folder nothing is written: the rows and the summary are the results. The layers of a stack
// are calculated one after the other, each from the populations and the energy at the exit of
// the one before; the integration and the rate constants start afresh at every boundary.
CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings);

// Writes a whole text file (summary.json, a case template) in one go.
std::optional<Problem> writeTextFile(const std::filesystem::path& path, const std::string& text);

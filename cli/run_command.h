#pragma once
// `korvel run`: one case from its file and options to the output folder (the tables, the
// summary and, when asked for, the classic result files) and the summary on the console.
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "cli/case.h"
#include "cli/plots.h"
#include "cli/problem.h"
#include "cli/run_options.h"
#include "cli/summary.h"
#include "driver/calculation.h"

// The exit status of a problem of the command line.
int exitStatusOf(ProblemKind kind);

// The settings the file and the options of a run give: the file's with the options on top.
Outcome<CaseSettings> caseSettingsOf(const RunOptions& options);

// The case the file and the options of a run describe, resolved and checked; a case with a
// [scan] section is for `korvel scan`.
Outcome<CaseInputs> caseOf(const RunOptions& options);

// The calculation's inputs of a case: the classic record in the calculation's units, a stopping
// table with all its rows.
CalculationInputs calculationInputsOf(const CaseInputs& inputs);

// What one calculation of a case gave: how it ended and, when it completed, its summary.
struct CaseRun {
  CalculationOutcome outcome;
  std::optional<RunSummary> summary;
  std::optional<Problem> problem;  // a file that could not be written, or a summary rule refused
};

// Settings of a calculation of a case beyond its inputs.
struct CaseRunSettings {
  std::filesystem::path folder;  // the output folder, prepared
  double equilibriumTolerance = kDefaultEquilibriumTolerance;
  std::optional<int32_t> best;
  bool progress = false;  // a progress bar on the error stream
};

// Calculates the case into the prepared folder: the four tables as the run goes, summary.json,
// and the classic files (and their quadrature diagnostics) when the case asks for them.
CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings, std::ostream& err);

// The exit status of a calculation's end.
int exitStatusOf(const CalculationOutcome& outcome);

// The pictures of the formats named ("png", "svg", "pdf") for an output folder.
PlotRequest plotRequest(const std::vector<std::string>& formats);

// The whole command: 0 when the run completed; the summary on `out` unless quiet, messages and
// warnings on `err`. Pictures that cannot be drawn are a warning: the tables are the results.
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

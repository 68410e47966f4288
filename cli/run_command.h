#pragma once
// `korvel run`: one case from its file and options to the output folder (the tables, the
// summary and, when asked for, the classic result files) and the summary on the console.
#include <cstdint>
#include <iosfwd>
#include <optional>

#include "case/case.h"
#include "cli/plots.h"
#include "case/problem.h"
#include "cli/run_options.h"
#include "analysis/summary.h"
#include "analysis/case_run.h"
#include "analysis/exit_statuses.h"
#include "driver/calculation.h"

// The settings the file and the options of a run give: the file's with the options on top.
Outcome<CaseSettings> caseSettingsOf(const RunOptions& options);

// The case the file and the options of a run describe, resolved and checked; a case with a
// [scan] section is for `korvel scan`.
Outcome<CaseInputs> caseOf(const RunOptions& options);

// The pictures of the formats named ("png", "svg", "pdf") for an output folder.
PlotRequest plotRequest(const std::vector<std::string>& formats);

// The whole command: 0 when the run completed; the summary on `out` unless quiet, messages and
// warnings on `err`. Pictures that cannot be drawn are a warning: the tables are the results.
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

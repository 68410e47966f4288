#pragma once
// The exit status of each way a case can fail (the table of input/exit_status.h): the command
// line ends with it, a scan's row names it, and the Python module raises by it.
#include "case/problem.h"
#include "driver/calculation.h"

// The exit status of a problem of the inputs or files.
int exitStatusOf(ProblemKind kind);

// The exit status of a calculation's end.
int exitStatusOf(const CalculationOutcome& outcome);

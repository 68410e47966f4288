#pragma once
// Model reports for tests: a captured console, its message service, and an optional log of
// failed quadratures.
#include "ionization/model_reports.h"
#include "tests/support/captured_console.h"

struct QuietReports {
  CapturedConsole captured;
  NumericalMessages messages{captured.console()};
  ModelReports reports{captured.console(), messages, {}};
};

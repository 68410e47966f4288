#pragma once
// Where the cross-section models report while they compute.
#include <cstdint>
#include <functional>
#include <string>

#include "numerics/machine.h"
#include "text/console.h"

// A quadrature that ended with an error code: its index, IER, RESULT and ABSERR.
using QuadratureFailureLog = std::function<void(int32_t index, int32_t IER, float RESULT, float ABSERR)>;

// The progress lines go to the console, the quadratures' messages to the message service, and
// every failed excitation quadrature to the log.
struct ModelReports {
  Console& console;
  NumericalMessages& messages;
  QuadratureFailureLog quadratureFailure;
};

// Overwrites the file at `path` with the two-line report of a quadrature that returned IER ≠ 0.
void logQuadratureFailure(const std::string& path, int32_t index, int32_t IER, float RESULT, float ABSERR);

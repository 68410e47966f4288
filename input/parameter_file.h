#pragma once
// The parameter file ruziri.dat: five fixed-column data lines, each followed by an empty line.
#include <optional>
#include <string>

#include "input/run_parameters.h"

inline constexpr const char* kParameterFileName = "ruziri.dat";

// Reads the existing file; any failure (missing file, missing line, unreadable field, early
// end) gives no record at all.
std::optional<RunParameters> readParameterFile(const std::string& path = kParameterFileName);

// Rewrites the existing file with the record (maxThickness in mg/cm²). The new text goes to a
// temporary file in the same folder that is then renamed over the original, so a failure at
// any step leaves the old file whole. False on any failure.
bool writeParameterFile(const RunParameters& params, const std::string& path = kParameterFileName);

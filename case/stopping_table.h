#pragma once
// Stopping-power tables of a case: two columns, energy (MeV/u) and stopping power
// (MeV/(mg/cm²)); the stopping line of each energy segment is the chord between two rows.
#include <array>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"

// Reads the table file at `path`. Columns are separated by blanks, tabs or a comma; empty lines
// and lines starting with # are skipped. At least two rows in the ranges of inStoppingRanges, energies rising
// from row to row. `origin` names the setting that gave the path, for the messages.
Outcome<std::vector<StoppingPoint>> readStoppingTable(const std::string& path, const std::string& origin);

// The two rows whose segment holds the energy; below the table its first segment, above it
// the last one. The table has at least two rows, energies rising.
std::array<StoppingPoint, 2> stoppingSegment(const std::vector<StoppingPoint>& table, float energy);

// The stopping power (MeV/(mg/cm²)) the calculation uses at the energy: the straight line of the
// two rows of stoppingSegment (of two points, the line through them), as the driver follows it.
float chordStoppingPower(const std::vector<StoppingPoint>& table, float energy);

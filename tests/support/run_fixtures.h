#pragma once
// Rows of made-up runs whose answers are known, for the tests of the tables and the summary.
#include <initializer_list>
#include <utility>
#include <vector>

#include "analysis/run_records.h"

// A row of a projectile of atomic number ZP at `thickness` (µg/cm²) holding the given
// (charge, percent) pairs.
inline ThicknessRow rowWith(int32_t ZP, float thickness, std::initializer_list<std::pair<int32_t, float>> charges) {
  ThicknessRow row;
  row.thickness = thickness;
  row.energy = 10.0f;
  for (const auto& [charge, fraction] : charges) {
    row.fractions[static_cast<size_t>(ZP - charge)] = fraction;
    row.QmOut += static_cast<float>(charge) * fraction / 100.0f;
  }
  return row;
}

// A carbon run whose bare fraction falls as `bare` says, the rest one-electron ions.
inline std::vector<ThicknessRow> carbonRun(std::initializer_list<std::pair<float, float>> thicknessAndBare) {
  std::vector<ThicknessRow> rows;
  for (const auto& [thickness, bare] : thicknessAndBare) {
    rows.push_back(rowWith(6, thickness, {{6, bare}, {5, 100.0f - bare}}));
  }
  return rows;
}

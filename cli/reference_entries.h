#pragma once
// The 38 reference cross-section entries, in reference order (MEC 1..6, REC 7..12, ionization
// 13..18, excitation to n>3 19..24, the fourteen excitations 25..38), under the names the input
// review shows and under the column names of the cross-section table.
#include <array>
#include <optional>
#include <string_view>

#include "kinetics/cross_section_set.h"

// The review's name of each entry ("1s capture (MEC)" … "3p -> 3d excitation").
extern const std::array<const char*, kReferenceEntries> kReferenceEntryNames;

// The table column of each entry: process and subshells, in 10⁻²⁰ cm² ("mec_1s_1e-20cm2").
extern const std::array<const char*, kReferenceEntries> kReferenceEntryColumns;

// The 0-based entry of a review name in any letter case, or none.
std::optional<int> referenceEntryNamed(std::string_view name);

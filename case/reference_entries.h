#pragma once
// The 38 reference cross-section entries, in reference order (MEC 1..6, REC 7..12, ionization
// 13..18, excitation to n>3 19..24, the fourteen excitations 25..38): the column names of the
// cross-section table, and the entry of a name as the input review shows it.
#include <array>
#include <optional>
#include <string_view>

#include "kinetics/cross_section_set.h"


// The table column of each entry: process and subshells, in 10⁻²⁰ cm² ("mec_1s_1e-20cm2").
extern const std::array<const char*, kReferenceEntries> kReferenceEntryColumns;

// The 0-based entry of a review name in any letter case, or none.
std::optional<int> referenceEntryNamed(std::string_view name);

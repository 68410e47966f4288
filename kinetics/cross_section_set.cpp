/*
 * Names the 38 reference cross sections and condenses them into the 26 working values that
 * scaleRateConstants multiplies into rate constants. Only `reference` feeds that step; the user
 * factors are tested here but not multiplied in. A changed entry therefore reaches the working
 * values at the next rebuild.
 */
#include "kinetics/cross_section_set.h"

#include <algorithm>
#include <cstdint>

const std::array<const char*, kReferenceEntries> kReferenceEntryNames = {
    "1s capture (MEC)",     "2s capture (MEC)",     "2p capture (MEC)",
    "3s capture (MEC)",     "3p capture (MEC)",     "3d capture (MEC)",
    "1s REC",               "2s REC",               "2p REC",
    "3s REC",               "3p REC",               "3d REC",
    "1s Ionization",        "2s Ionization",        "2p Ionization",
    "3s Ionization",        "3p Ionization",        "3d Ionization",
    "1s -> n>3 excitation", "2s -> n>3 excitation", "2p -> n>3 excitation",
    "3s -> n>3 excitation", "3p -> n>3 excitation", "3d -> n>3 excitation",
    "1s -> 2s excitation",  "1s -> 2p excitation",  "1s -> 3s excitation",
    "1s -> 3p excitation",  "1s -> 3d excitation",  "2s -> 3s excitation",
    "2s -> 3p excitation",  "2s -> 3d excitation",  "2p -> 3s excitation",
    "2p -> 3p excitation",  "2p -> 3d excitation",  "2s -> 2p excitation",
    "3s -> 3p excitation",  "3p -> 3d excitation"};

namespace {

// Reference entry i, counted from 1 as the review and the result files count them.
float entry(const CrossSectionSet& set, int32_t i) { return set.reference[i - 1]; }

}  // namespace

bool adjustedByUser(const CrossSectionSet& set) {
  // The comparison is exact, so 1.0001 counts as adjusted, and so does NaN.
  return std::any_of(set.userFactor.begin(), set.userFactor.end(),
                     [](float factor) { return factor != 1.0f; });
}

void rebuildWorkingValues(CrossSectionSet& set) {
  // For k = 2 (2s), capture[1] sums entries 2 and 8, and ionization[1] sums entries 14 and 20.
  for (int32_t k = 1; k <= 6; ++k) {
    set.capture[k - 1] = entry(set, k) + entry(set, 6 + k);
    set.ionization[k - 1] = entry(set, 12 + k) + entry(set, 18 + k);
  }
  // j = 1 takes entry 25 and j = 14 takes entry 38, the last.
  for (int32_t j = 1; j <= 14; ++j) set.excitation[j - 1] = entry(set, 24 + j);
}

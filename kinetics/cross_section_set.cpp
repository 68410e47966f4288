#include "kinetics/cross_section_set.h"

#include <algorithm>
#include <cstdint>

namespace {

// Reference entry i, counted from 1 as the review and the result files count them.
float entry(const CrossSectionSet& set, int32_t i) { return set.reference[i - 1]; }

}  // namespace

bool adjustedByUser(const CrossSectionSet& set) {
  return std::any_of(set.userFactor.begin(), set.userFactor.end(),
                     [](float factor) { return factor != 1.0f; });
}

void rebuildWorkingValues(CrossSectionSet& set) {
  for (int32_t k = 1; k <= 6; ++k) {
    set.capture[k - 1] = entry(set, k) + entry(set, 6 + k);
    set.ionization[k - 1] = entry(set, 12 + k) + entry(set, 18 + k);
  }
  for (int32_t j = 1; j <= 14; ++j) set.excitation[j - 1] = entry(set, 24 + j);
}

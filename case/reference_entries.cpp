/*
 * Names the reference entries' table columns and finds an entry's index from its name.
 */
#include "case/reference_entries.h"

#include "case/strings.h"

// The position is the entry's 0-based index, so the order is fixed: "exc_2s_2p" stands at 35,
// after the excitations from 2p. A missing string would leave a null pointer at the end.
const std::array<const char*, kReferenceEntries> kReferenceEntryColumns = {
    "mec_1s_1e-20cm2",      "mec_2s_1e-20cm2",      "mec_2p_1e-20cm2",
    "mec_3s_1e-20cm2",      "mec_3p_1e-20cm2",      "mec_3d_1e-20cm2",
    "rec_1s_1e-20cm2",      "rec_2s_1e-20cm2",      "rec_2p_1e-20cm2",
    "rec_3s_1e-20cm2",      "rec_3p_1e-20cm2",      "rec_3d_1e-20cm2",
    "ion_1s_1e-20cm2",      "ion_2s_1e-20cm2",      "ion_2p_1e-20cm2",
    "ion_3s_1e-20cm2",      "ion_3p_1e-20cm2",      "ion_3d_1e-20cm2",
    "exc_1s_n4_1e-20cm2",   "exc_2s_n4_1e-20cm2",   "exc_2p_n4_1e-20cm2",
    "exc_3s_n4_1e-20cm2",   "exc_3p_n4_1e-20cm2",   "exc_3d_n4_1e-20cm2",
    "exc_1s_2s_1e-20cm2",   "exc_1s_2p_1e-20cm2",   "exc_1s_3s_1e-20cm2",
    "exc_1s_3p_1e-20cm2",   "exc_1s_3d_1e-20cm2",   "exc_2s_3s_1e-20cm2",
    "exc_2s_3p_1e-20cm2",   "exc_2s_3d_1e-20cm2",   "exc_2p_3s_1e-20cm2",
    "exc_2p_3p_1e-20cm2",   "exc_2p_3d_1e-20cm2",   "exc_2s_2p_1e-20cm2",
    "exc_3s_3p_1e-20cm2",   "exc_3p_3d_1e-20cm2"};

// The name is compared with kReferenceEntryNames, not with the columns above. Index 0 is a valid
// result, so callers have to test the optional itself, not its value.
std::optional<int> referenceEntryNamed(std::string_view name) {
  for (int entry = 0; entry < kReferenceEntries; ++entry) {
    if (equalIgnoringCase(name, kReferenceEntryNames[static_cast<size_t>(entry)])) {
      return entry;
    }
  }
  return std::nullopt;
}

#pragma once
// The run's cross sections, 10⁻²⁰ cm² per target atom. Subshell order 1s, 2s, 2p, 3s, 3p, 3d;
// excitation order 1s→2s, 1s→2p, 1s→3s, 1s→3p, 1s→3d, 2s→3s, 2s→3p, 2s→3d, 2p→3s, 2p→3p,
// 2p→3d, 2s→2p, 3s→3p, 3p→3d. Reference order: MEC 1..6, REC 7..12, ionization 13..18,
// excitation to n>3 19..24, the fourteen excitations 25..38 (entry i is element [i - 1]).
#include <array>

inline constexpr int kReferenceEntries = 38;

// The name of each reference entry as the input review shows it ("1s capture (MEC)" …
// "3p -> 3d excitation").
extern const std::array<const char*, kReferenceEntries> kReferenceEntryNames;

struct CrossSectionSet {
  std::array<float, 6> capture{};     // MEC + REC per subshell
  std::array<float, 6> ionization{};  // ionization + excitation to n > 3 per subshell
  std::array<float, 14> excitation{};
  std::array<float, kReferenceEntries> userFactor{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<float, kReferenceEntries> reference{};
};

// An element of the target and its share of the target's atoms. The rate equations count
// processes per target atom, so the set of a target of several elements is Σ xᵢ σᵢ, each σᵢ the
// set computed for the element's own atomic number.
struct TargetAtoms {
  float Z = 0.0f;
  float atomFraction = 1.0f;
  bool operator==(const TargetAtoms&) const = default;
};

// True when any user factor differs from exactly 1.
bool adjustedByUser(const CrossSectionSet& set);

// Rebuilds the working values from the reference entries (capture = MEC + REC, ionization =
// ionization + excitation to n > 3, excitations copied).
void rebuildWorkingValues(CrossSectionSet& set);

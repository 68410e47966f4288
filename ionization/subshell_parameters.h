#pragma once
// Effective charge and scaled binding energy θ of the five electron groups 1s, 2s, 2p, 3s,p
// and 3d, left by the ionization model for the excitation models and the decay rates.
#include <array>

enum ElectronGroup { kGroup1s, kGroup2s, kGroup2p, kGroup3sp, kGroup3d, kElectronGroups };

struct SubshellParameters {
  std::array<float, kElectronGroups> Z{};
  std::array<float, kElectronGroups> theta{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

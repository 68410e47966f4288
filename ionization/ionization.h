#pragma once
// Plane-wave Born ionization cross sections (10⁻²⁰ cm²) of the five electron groups.
#include <array>

#include "ionization/collision.h"
#include "ionization/subshell_parameters.h"
#include "text/console.h"

// σ1s, σ2s, σ2p, σ3sp (3s and 3p together), σ3d; fills `subshells`. Writes the group lines.
std::array<float, kElectronGroups> ionizationCrossSections(const Collision& collision,
                                                           SubshellParameters& subshells, Console& console);

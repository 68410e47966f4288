#pragma once
// Plane-wave Born excitation cross sections (10⁻²⁰ cm²); failed quadratures go to the
// reports' log.
#include <array>

#include "ionization/collision.h"
#include "ionization/model_reports.h"
#include "ionization/subshell_parameters.h"

// 1s→2s, 1s→2p, 1s→3s, 1s→3p, 1s→3d, 1s→n>3.
std::array<float, 6> excitationFrom1s(const Collision& collision, const SubshellParameters& subshells,
                                      ModelReports& reports);
// 2s→3s, 2s→3p, 2s→3d, 2p→3s, 2p→3p, 2p→3d, 2s→n>3, 2p→n>3.
std::array<float, 8> excitationFromShell2(const Collision& collision, const SubshellParameters& subshells,
                                          ModelReports& reports);
// 3s→n>3, 3p→n>3, 3d→n>3.
std::array<float, 3> excitationFromShell3(const Collision& collision, const SubshellParameters& subshells,
                                          ModelReports& reports);
// 2s→2p, 3s→3p, 3p→3d.
std::array<float, 3> intrashellExcitation(const Collision& collision, ModelReports& reports);

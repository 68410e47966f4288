#pragma once
// What a run of the calculation hands the command line: one row at every output thickness and
// one at every cross-section refresh. The tables and the summary are made from these alone.
#include <array>
#include <cstdint>

#include "kinetics/cross_section_set.h"
#include "kinetics/populations.h"

// Electron counts that a charge-state distribution covers: 0 to 28.
inline constexpr int32_t kElectronCounts = 29;

struct ThicknessRow {
  float thickness = 0.0f;  // µg/cm², counted from the entrance of the first layer
  int32_t layer = 1;       // the layer of a stack the thickness lies in, from 1
  float energy = 0.0f;     // MeV/u
  // The stopping power the calculation used at this energy, MeV/(mg/cm²); 0 when the energy loss
  // is not followed.
  float stoppingPower = 0.0f;
  // Percent of the ions that leave a target of this thickness with 0 … 28 electrons
  // (charge ZP − electrons).
  std::array<float, kElectronCounts> fractions{};
  float QmIn = 0.0f;   // mean charge inside the target
  float QmOut = 0.0f;  // mean charge after the target
  // Percent of the named configurations bare, 1s, 2s, 2p, 1s², 1s2s, 1s2p, 1s²2s, 1s²2p and
  // their sum, in the order of NamedConfiguration.
  std::array<float, kNamedTotal + 1> configurations{};
  // Mean populations y1s, y2s, y2p, y3s, y3p, y3d.
  std::array<float, 6> populations{};
  int32_t integratorSteps = 0;  // steps the integrator took to reach this thickness from the last
};

struct RefreshRow {
  float thickness = 0.0f;  // µg/cm², counted from the entrance of the first layer
  int32_t layer = 1;       // the layer it took place in, from 1
  float energy = 0.0f;     // MeV/u
  float meanCharge = 0.0f; // the mean charge inside the target that the cross sections were computed for
  std::array<float, kReferenceEntries> reference{};  // 10⁻²⁰ cm², in reference order
};

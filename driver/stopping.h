#pragma once
// Energy loss of the ions along the target and the criteria for refreshing the energy, the
// cross sections and the rate constants. The stopping power is the straight line through the
// two points (E1, S1) and (E2, S2); dE/dx = −k·(E − E0) is integrated exactly between refreshes.
// A table of more points, by rising energy, gives one such line per segment between two rows
// (below the table its first segment, above it the last one), each applied within its segment.
#include <optional>
#include <vector>

#include "driver/physics_records.h"
#include "input/calculation_inputs.h"
#include "ionization/model_reports.h"
#include "text/console.h"

struct StoppingModel {
  float k = 0.0f;    // slope of the stopping power per MeV of total energy
  float E0 = 0.0f;   // energy where the straight line reaches zero stopping, MeV/u
  float stp = 0.0f;  // stopping power at the incident energy, MeV/(mg/cm²)
  float du = 0.0f;   // refresh interval, µg/cm²
  float cq = 0.0f;   // charge sensitivity: a refresh is due when the mean charge moves by 1/cq
  std::vector<StoppingPoint> table;  // a table of more than two points; empty for one line
  float AP = 0.0f;                   // projectile mass, u, for the table's segments
};

// The stopping model for the incident energy E. A stopping power at E that is not positive
// (the refresh interval would be undefined) writes the stopping-power lines and gives none.
std::optional<StoppingModel> setupStopping(const CalculationInputs& inputs, float E, Console& console);

// Refresh interval du for a positive stopping power stp at energy E: 5, 10, 20 or 50 times a
// power of ten, 0.29 % to 0.71 % of the thickness AP·E/stp (mg/cm²) that would absorb the energy.
float refreshInterval(float AP, float E, float stp);

// Charge sensitivity cq by projectile atomic number and relative tolerance.
float chargeSensitivity(float ZP, float erel);

// True when the thickness since the last refresh reaches du or the mean charge has moved by 1/cq.
bool refreshDue(float X, float Xu, float Qu, float Qmean, const StoppingModel& model);

// Energy after ΔX µg/cm² at the stopping line: E + (E0 − E)·(1 − exp(−ΔX·k·0.001)).
float energyAfter(float E, const StoppingModel& model, float dX);

// Lowers E over the ΔX µg/cm² since the last refresh, recomputes the cross-section set at the
// new energy (with the current mean populations), the decay rates with Zr = ZP and the rate
// constants. An energy below the models' lowest (the ions have practically stopped in the
// target) writes its message and gives false, before any cross section is computed.
bool updateEnergy(float& E, const CalculationInputs& inputs, const StoppingModel& model, float dX,
                  PhysicsRecords& physics, ModelReports& reports);

// Energy on the stopping line at thickness X, E having been reached at the last refresh Xu.
float energyAt(float E, const StoppingModel& model, float X, float Xu);

// Energy shown at the end of a run: advanced over X − Xu when refreshes were possible (du < tmax)
// and thickness was travelled since the last one; the cross sections are not recomputed.
float finalEnergy(float E, const StoppingModel& model, float tmax, float X, float Xu);

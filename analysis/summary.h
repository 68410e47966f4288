#pragma once
// The summary of a run: summary.json for machines and the short text `korvel run` prints at the
// end, both from the inputs as used and the rows of the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"
#include "analysis/run_analysis.h"
#include "analysis/run_records.h"

// The program version that summary.json names.
const char* korvelVersion();

// The energy of the ions through the target.
struct EnergyLoss {
  float exit = 0.0f;         // after the target, MeV/u
  float lost = 0.0f;         // incident minus exit energy, MeV/u
  float lostPercent = 0.0f;  // of the incident energy
  std::optional<double> range;  // the built-in model's CSDA range at the incident energy, mg/cm²
};

struct RunSummary {
  CaseInputs inputs;
  EnergyLoss energy;
  ThicknessRow exit;  // the last row: the distribution after the whole target
  ChargeMoments exitMoments;
  Equilibrium equilibrium;
  std::vector<ChargeMaximum> chargeStates;
  std::optional<ChargeMaximum> best;  // with --best
  std::vector<std::string> warnings;
  int32_t integratorSteps = 0;  // over the whole run
};

// Everything the summary says, from the rows of the run (at least one). `tolerance` is the
// equilibrium tolerance in percentage points; `bestCharge` the charge of --best.
Outcome<RunSummary> summarizeRun(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows, double tolerance,
                                 std::optional<int32_t> bestCharge);

// The text of summary.json: version, inputs (the case file's sections and keys, defaults filled
// in, with the stopping model and its charge), final_energy_MeV_u, energy_lost_MeV_u,
// energy_lost_percent, range_mg_cm2 (null unless the built-in model gives it), exit (thickness_ug_cm2, fractions by charge, qmean, width),
// equilibrium (thickness_ug_cm2 or null, tolerance_pp, settled_from_ug_cm2, reason),
// charge_states (charge, max_fraction, thickness_ug_cm2), best when asked for,
// integrator_steps and warnings.
std::string summaryJson(const RunSummary& summary);

// The console summary: the exit distribution of the charge states above 1 %, its mean and
// width, the energy after the target, the energy lost and the range, the equilibrium and the best thickness when asked for.
std::string summaryText(const RunSummary& summary);

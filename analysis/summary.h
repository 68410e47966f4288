#pragma once
// The summary of a run: summary.json for machines and the short text `korvel run` prints at the
// end, both from the inputs as used and the rows of the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"
#include "analysis/empirical_comparison.h"
#include "analysis/run_analysis.h"
#include "analysis/run_records.h"
#include "analysis/summary_json.h"

// The program version that summary.json names.
const char* korvelVersion();

// The energy of the ions through the target.
struct EnergyLoss {
  float exit = 0.0f;         // after the target, MeV/u
  float lost = 0.0f;         // incident minus exit energy, MeV/u
  float lostPercent = 0.0f;  // of the incident energy
  std::optional<double> range;  // the built-in model's CSDA range at the incident energy, mg/cm²
                                // (in the first layer of a stack)
};

// What a layer of a stack of several gave, from its rows: the distribution at its exit and the
// answers within it (the equilibrium is found on its own rows, with the thickness counted from
// its entrance for the second-half rule; the thicknesses shown are counted from the entrance of
// the stack).
struct LayerSummary {
  int32_t layer = 1;
  ThicknessRow exit;
  ChargeMoments exitMoments;
  Equilibrium equilibrium;
  std::optional<ChargeMaximum> best;
};

struct RunSummary {
  CaseInputs inputs;
  EnergyLoss energy;
  ThicknessRow exit;  // the last row: the distribution after the whole target
  float firstThickness = 0.0f;  // µg/cm², of the first row
  // The mean charge and width after the target as the last line of fractions.csv gives them:
  // the calculation's qmean_out and the table's width, so that every face gives one exit mean.
  ChargeMoments exitMoments;
  Equilibrium equilibrium;
  std::vector<ChargeMaximum> chargeStates;
  std::optional<ChargeMaximum> best;  // with --best
  EmpiricalComparison empirical;       // the fitted equilibrium charges at the exit energy
  std::vector<std::string> warnings;   // the validity warnings, then the empirical band's
  int32_t integratorSteps = 0;  // over the whole run
  std::vector<LayerSummary> layers;  // for a stack of several layers
};

// Everything the summary says, from the rows of the run (at least one) and its cross-section
// refreshes. `tolerance` is the equilibrium tolerance in percentage points; `bestCharge` the
// charge of --best.
Outcome<RunSummary> summarizeRun(const CaseInputs& inputs, const std::vector<ThicknessRow>& rows,
                                 const std::vector<RefreshRow>& refreshes, double tolerance,
                                 std::optional<int32_t> bestCharge);

// The summaries of the layers of a stack, from rows that carry their layer.
std::vector<LayerSummary> layerSummaries(const std::vector<ThicknessRow>& rows, int32_t ZP, double tolerance,
                                         std::optional<int32_t> bestCharge);

// The text of summary.json: version, inputs (the case file's sections and keys, defaults filled
// in, with the stopping model and its charge), final_energy_MeV_u, energy_lost_MeV_u,
// energy_lost_percent, range_mg_cm2 (null unless the built-in model gives it; in the first layer
// of a stack), exit (thickness_ug_cm2, fractions by charge, qmean, width), empirical
// (energy_MeV_u, target_phase, formulas with name, source, qmean and width or null, band with
// lowest and highest or null), equilibrium (thickness_ug_cm2 or null, tolerance_pp,
// settled_from_ug_cm2, reason), charge_states (charge, max_fraction, thickness_ug_cm2), best when
// asked for (with a note when its maximum is the exit's or the state never exceeds 1 %),
// integrator_steps and warnings; a stack of several layers has `layers` in its inputs in place
// of `target`, and a `layers` list of its results (layer, exit with energy_MeV_u, equilibrium,
// best).
std::string summaryJson(const RunSummary& summary);

// The console summary: the exit distribution of the charge states above 1 %, its mean and
// width, the energy after the target, the energy lost and the range, the empirical equilibrium
// charges beside them, the warnings, the equilibrium and the best thickness when asked for.
std::string summaryText(const RunSummary& summary);

// The empirical comparison as summary.json and scan.json give it.
Json empiricalJson(const EmpiricalComparison& comparison);

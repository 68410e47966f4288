#pragma once
// The calculation of one run, as a library: from the accepted inputs through the thickness loop
// with its integrator calls and refreshes to the end of the target. It writes its progress
// lines and messages through the console it is given and reports every result to an observer;
// it keeps no state outside its own records, so calculations may run side by side in threads.
#include <cstdint>
#include <string>

#include "input/calculation_inputs.h"
#include "ionization/model_reports.h"
#include "kinetics/cross_section_set.h"
#include "kinetics/populations.h"
#include "text/console.h"

// The state after one output thickness.
struct StepRecord {
  float thickness;  // µg/cm²
  float energy;     // MeV/u on the stopping line at this thickness
  const PopulationVector& populations;
  const ChargeFractions& fractions;  // after the target: percent by electron count, Qm out, configurations
  const MeanPopulations& mean;       // inside the target
  float QmIn;                        // mean charge inside the target
  int32_t steps;                     // integrator steps of the interval that ended here
};

// A cross-section set the calculation has computed: once at the start for the incident charge
// state, then at every refresh. The set holds the values in 10⁻²⁰ cm².
struct CrossSectionRecord {
  bool atStart;
  float thickness;  // µg/cm² where the refresh took place (0 at the start)
  float energy;     // MeV/u it was computed at
  float Qmean;      // mean charge it was computed at
  const CrossSectionSet& set;
};

struct CalculationEnd {
  float thickness;    // the last output thickness, µg/cm²
  float finalEnergy;  // MeV/u, as the classic result files report it
  LayerEntrance exit;  // the state a next layer of a stack goes on from
};

// What the calculation tells its caller while it runs. A method that returns false stops the
// calculation (an output that cannot be written); the observer has reported why.
class CalculationObserver {
 public:
  virtual ~CalculationObserver() = default;
  // The inputs are accepted and the initial populations set; nothing is computed yet.
  virtual bool started() { return true; }
  virtual bool crossSections(const CrossSectionRecord&) { return true; }
  virtual bool step(const StepRecord&) = 0;
  virtual bool finished(const CalculationEnd&) { return true; }
};

enum class CalculationStatus {
  Completed,
  InputsRefused,         // the input checks refused a value
  TooManyElectrons,      // ZP − Q above 28: no configuration of the state space holds the ion
  StoppingRefused,       // the stopping line gives no positive stopping power at the incident energy
  IonsStopped,           // the energy loss took the ions below the models' lowest energy
  ThicknessStalled,      // a thickness step too small to advance the thickness in single precision
  IntegrationFailed,     // the integrator returned MSTATE > 2
  NumericalFatal,        // the numerical message service gave a fatal message
  OutputFailed,          // the observer could not write a result
};

// How a calculation ended. Every failure has written its explanation on the console before
// returning; `message` repeats its essence for a caller that does not show that console.
struct CalculationOutcome {
  CalculationStatus status = CalculationStatus::Completed;
  int32_t MSTATE = 0;  // the integrator's state after an integration failure
  std::string message;
};

// Where a calculation writes: its console (progress lines, refusals, numerical messages) and
// the log of failed excitation quadratures (none: not logged). structuredJacobian lets the
// integrator's finite-difference Jacobian evaluate only the rows of the rate equations that
// read the perturbed population (the same numbers with less work); tests switch it off to
// compare with the full evaluation of every row.
struct CalculationServices {
  Console& console;
  QuadratureFailureLog quadratureFailure;
  bool structuredJacobian = true;
};

CalculationOutcome calculate(const CalculationInputs& inputs, CalculationServices& services,
                             CalculationObserver& observer);

// The console explanation of an integrator return MSTATE > 2.
void reportIntegrationFailure(int32_t MSTATE, Console& console);

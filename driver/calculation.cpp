#include "driver/calculation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "crosssections/cross_sections.h"
#include "driver/physics_records.h"
#include "driver/stopping.h"
#include "input/input_checks.h"
#include "input/thickness_ladder.h"
#include "ionization/subshell_ionization.h"
#include "kinetics/rate_equations.h"
#include "kinetics/state_space.h"
#include "numerics/qdiff.h"

namespace {

constexpr int32_t kWorkLength = 8700;
constexpr int32_t kIntegerWorkLength = 110;

// Everything one calculation holds from the accepted inputs to its last output thickness.
struct Run {
  Run(const CalculationInputs& in, CalculationServices& services, CalculationObserver& obs)
      : inputs(in),
        console(services.console),
        messages(services.console),
        reports{services.console, messages, services.quadratureFailure},
        observer(obs),
        caller{&equations, messages} {
    if (services.structuredJacobian) caller.structure = &structure;
  }

  const CalculationInputs& inputs;
  Console& console;
  NumericalMessages messages;
  ModelReports reports;
  CalculationObserver& observer;
  CalculationOutcome outcome;
  PhysicsRecords physics;
  StoppingModel stopping;
  RateEquations equations;
  const OdeRhsStructure structure{rateRhsRows, equations.readers.start.data(), equations.readers.row.data()};
  OdeCaller caller;
  PopulationVector Y{};
  ChargeFractions fractions;
  std::array<float, kWorkLength> WORK{};
  std::array<int32_t, kIntegerWorkLength> IWORK{};
  float E = 0.0f;      // current energy, MeV/u
  float Qmean = 0.0f;  // mean charge inside the target
  // The last refresh of the cross sections: the mean populations and the mean charge Qu they
  // were computed for.
  MeanPopulations refreshMean;
  float Qu = 0.0f;
};

// The integrator is called without root finding; this root function is never evaluated.
float noRoot(int32_t&, float&, float*, int32_t&, void*) { return 0.0f; }

float meanCharge(float ZP, const MeanPopulations& mean) { return ZP - (mean.y1s + mean.y2 + mean.y3); }

// Ends the calculation with `status`; the explanation the console shows is in `message`.
bool fail(Run& run, CalculationStatus status, std::string message) {
  run.outcome.status = status;
  run.outcome.message = std::move(message);
  return false;
}

// Runs `write` with the console's lines recorded, and ends the calculation with `status` and
// those lines as its message when it gives false.
template <typename Write>
bool unlessRefused(Run& run, CalculationStatus status, Write write) {
  std::string lines;
  run.console.recordLines(&lines);
  const bool accepted = write();
  run.console.recordLines(nullptr);
  return accepted || fail(run, status, lines);
}

// The inputs' checks, the yields, the stopping model and the initial vector. False when the
// inputs cannot be calculated.
bool acceptInputs(Run& run) {
  const CalculationInputs& in = run.inputs;
  PhysicsRecords& physics = run.physics;
  if (!unlessRefused(run, CalculationStatus::InputsRefused, [&] { return runInputsAcceptable(in, run.console); })) {
    return false;
  }
  run.E = in.energy;
  physics.collision.ZP = in.projectileZ;
  physics.collision.ZT = in.targetZ;
  lookupYields(in.projectileZ, physics.rates);
  std::optional<StoppingModel> stopping;
  if (!unlessRefused(run, CalculationStatus::StoppingRefused, [&] {
        stopping = setupStopping(in, run.E, run.console);
        return stopping.has_value();
      })) {
    return false;
  }
  run.stopping = *stopping;
  run.console.writeFree({"initialization of populations"});
  physics.atom = neutralOccupations(static_cast<int32_t>(in.projectileZ));
  const auto Ne = static_cast<int32_t>(in.projectileZ - in.projectileCharge);
  if (Ne > 28) return fail(run, CalculationStatus::TooManyElectrons, "too much electrons: ZP - Q must be below 29");
  if (in.entrance) {
    run.Y = in.entrance->populations;
  } else {
    initPopulations(run.Y, Ne);
  }
  return true;
}

// Decay rates, the cross sections for the incident charge state and the rate constants.
bool prepareRun(Run& run) {
  const CalculationInputs& in = run.inputs;
  PhysicsRecords& physics = run.physics;
  // Before the loop the decay rates use the 1s group's effective charge times its scaled
  // binding energy for the bare projectile, as the bare projectile's cross sections leave them;
  // ions that enter from a layer before go on as after a refresh, with Zr = ZP.
  const SubshellParameters bare = subshellParameters(in.projectileZ, MeanPopulations{});
  const float Zr = in.entrance ? in.projectileZ : bare.Z[kGroup1s] * bare.theta[kGroup1s];
  physics.decay = decayRates(Zr, run.E, in.targetMass, in.targetDensity, physics.atom, physics.rates);
  physics.crossSections.userFactor = in.userFactor;
  if (!run.observer.started()) return fail(run, CalculationStatus::OutputFailed, "the results could not be written");

  computeMeanPopulations(run.Y, physics.collision.mean);
  run.Qmean = meanCharge(in.projectileZ, physics.collision.mean);
  run.refreshMean = in.entrance ? in.entrance->refreshMean : physics.collision.mean;
  run.Qu = in.entrance ? in.entrance->refreshCharge : run.Qmean;
  // The set for the populations of the last refresh; the rate equations go on with the current ones.
  const MeanPopulations current = physics.collision.mean;
  physics.collision.mean = run.refreshMean;
  computeTargetCrossSections(run.E, in, physics, run.reports);
  physics.collision.mean = current;
  if (run.messages.fatal()) return fail(run, CalculationStatus::NumericalFatal, "fatal numerical message");
  convertToRateConstants(in, physics);
  const float entrance = in.entrance ? in.entrance->thickness : 0.0f;
  if (!run.observer.crossSections({true, entrance, run.E, run.Qu, physics.crossSections})) {
    return fail(run, CalculationStatus::OutputFailed, "the results could not be written");
  }
  return true;
}

// Advances the populations from T to X with a fresh integrator start; the steps taken, or none
// after a failure.
std::optional<int32_t> integrateInterval(Run& run, float& T, float X) {
  int32_t N = kEquations;
  float TOUT = X;
  int32_t MSTATE = 1;
  int32_t NROOT = 0;
  float EPS = run.inputs.erel;
  float EWT = run.inputs.erabs;
  int32_t MINT = 3;
  int32_t LENW = kWorkLength;
  int32_t LENIW = kIntegerWorkLength;
  bindRateEquations(run.physics.rates, run.physics.collision.mean, run.equations);
  QDIFF(N, T, run.Y.data(), rateRhs, TOUT, MSTATE, NROOT, EPS, EWT, MINT, run.WORK.data(), LENW, run.IWORK.data(),
        LENIW, noRoot, run.caller);
  if (run.messages.fatal()) {
    fail(run, CalculationStatus::NumericalFatal, "fatal message of the integrator");
    return std::nullopt;
  }
  if (MSTATE > 2) {
    unlessRefused(run, CalculationStatus::IntegrationFailed, [&] {
      reportIntegrationFailure(MSTATE, run.console);
      return false;
    });
    run.outcome.MSTATE = MSTATE;
    return std::nullopt;
  }
  return run.IWORK[2];
}

// Clamps the populations at 0 and derives their mean values and the mean charge.
void settle(PopulationVector& Y, float ZP, MeanPopulations& mean, float& Qmean) {
  for (float& y : Y) y = std::max(y, 0.0f);
  computeMeanPopulations(Y, mean);
  Qmean = meanCharge(ZP, mean);
}

// The fractions of the populations Y at an output thickness, reported with their mean values,
// the mean charge and the integrator steps since the last output thickness.
bool recordStep(Run& run, float T, float Xu, int32_t steps, const PopulationVector& Y, const MeanPopulations& mean,
                float Qmean) {
  computeChargeFractions(Y, run.inputs.projectileZ, run.physics.rates.omegaK, run.fractions);
  const float energy = T - Xu > 0.0f ? energyAt(run.E, run.stopping, T, Xu) : run.E;
  if (!run.observer.step({T, energy, Y, run.fractions, mean, Qmean, steps})) {
    return fail(run, CalculationStatus::OutputFailed, "the results could not be written");
  }
  return true;
}

// Ends the calculation at a thickness step that does not advance the thickness X.
bool stalled(Run& run, float X) {
  return unlessRefused(run, CalculationStatus::ThicknessStalled, [&] {
    run.console.writeFree({" the thickness step does not advance the thickness beyond", X,
                           " (µg/cm²), end of calculation"});
    return false;
  });
}

// The thickness loop, up to the maximum thickness; X is the last output thickness and Xu the
// thickness of the last refresh. Each pass integrates to Xi, the next output thickness or, on
// the standard ladder, the ladder's next rung R when that comes first. The populations are
// settled (clamped, their mean values bound into the rate equations) and a refresh considered
// at every output thickness of the classic run, or at every rung of the standard ladder only,
// so that output thicknesses between the rungs leave the course of the calculation as it was.
bool runThicknessLoop(Run& run, float& X, float& Xu) {
  const CalculationInputs& in = run.inputs;
  const bool ladder = in.onStandardLadder;
  MeanPopulations& mean = run.physics.collision.mean;
  // A layer after another goes on along the ladders of one target from its entrance.
  const float entrance = in.entrance ? in.entrance->thickness : 0.0f;
  const float end = entrance + in.maxThickness;
  float T = entrance;
  X = in.entrance ? std::min(ladderThicknessAfter(entrance, in.minStep, in.maxStep), end) : in.minStep;
  Xu = entrance;
  float R = std::min(in.entrance ? ladderThicknessAfter(entrance, kStandardMinStep, kStandardMaxStep) : kStandardMinStep,
                     end);
  int32_t steps = 0;
  for (;;) {
    const float Xi = ladder ? std::min(X, R) : X;
    const bool settles = !ladder || Xi == R;
    // The energy used over the coming interval is the one reached at its end thickness Xi.
    if (settles && refreshDue(Xi, Xu, run.Qu, run.Qmean, run.stopping)) {
      run.refreshMean = run.physics.collision.mean;
      if (!unlessRefused(run, CalculationStatus::IonsStopped,
                         [&] { return updateEnergy(run.E, in, run.stopping, Xi - Xu, run.physics, run.reports); })) {
        return false;
      }
      if (run.messages.fatal()) return fail(run, CalculationStatus::NumericalFatal, "fatal numerical message");
      Xu = Xi;
      run.Qu = run.Qmean;
      if (!run.observer.crossSections({false, Xi, run.E, run.Qmean, run.physics.crossSections})) {
        return fail(run, CalculationStatus::OutputFailed, "the results could not be written");
      }
    }
    const std::optional<int32_t> taken = integrateInterval(run, T, Xi);
    if (!taken) return false;
    steps += *taken;
    if (settles) settle(run.Y, in.projectileZ, mean, run.Qmean);
    if (ladder && Xi == R) R = nextThickness(R, kStandardMinStep, kStandardMaxStep, end);
    if (Xi < X) {
      T = Xi;
      continue;
    }
    if (settles) {
      if (!recordStep(run, T, Xu, steps, run.Y, mean, run.Qmean)) return false;
    } else {
      // Reported as settled, while the calculation goes on from the populations as they are.
      PopulationVector Y = run.Y;
      MeanPopulations reported;
      float Qmean = 0.0f;
      settle(Y, in.projectileZ, reported, Qmean);
      if (!recordStep(run, T, Xu, steps, Y, reported, Qmean)) return false;
    }
    steps = 0;
    T = X;
    if (X >= end) return true;
    const float next = nextThickness(X, in.minStep, in.maxStep, end);
    // A step below the float spacing of X would repeat X forever.
    if (!(next > X)) return stalled(run, X);
    X = next;
  }
}

}  // namespace

void reportIntegrationFailure(int32_t MSTATE, Console& console) {
  console.writeFree({"problem integrating with QDIFF"});
  if (MSTATE == 3) {
    console.writeFree({" more than 1000 iterations have been atempted ..."});
    console.writeFree({" try reducing maximum step size"});
  } else if (MSTATE == 4) {
    console.writeFree({" you are probably asking too much accuracy ..."});
    console.writeFree({" try again with larger uncertainties"});
  } else if (MSTATE >= 5) {
    console.writeFree({" for some reason, the problem is very stiff and",
                       " cannot be solved with the present integration routine"});
  }
}

CalculationOutcome calculate(const CalculationInputs& inputs, CalculationServices& services,
                             CalculationObserver& observer) {
  // Run is large (the integrator's work arrays): kept off the stack.
  auto run = std::make_unique<Run>(inputs, services, observer);
  float X = 0.0f, Xu = 0.0f;
  if (!acceptInputs(*run) || !prepareRun(*run) || !runThicknessLoop(*run, X, Xu)) return run->outcome;
  const float E = finalEnergy(run->E, run->stopping, inputs.maxThickness, X, Xu);
  if (!observer.finished({X, E, {run->Y, X, run->refreshMean, run->Qu}})) {
    return {CalculationStatus::OutputFailed, 0, "the results could not be written"};
  }
  return run->outcome;
}

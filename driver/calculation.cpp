#include "driver/calculation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "crosssections/cross_sections.h"
#include "driver/physics_records.h"
#include "driver/result_files.h"
#include "driver/stopping.h"
#include "text/console.h"
#include "input/input_checks.h"
#include "input/review.h"
#include "kinetics/rate_equations.h"
#include "kinetics/state_space.h"
#include "numerics/qdiff.h"

namespace {

constexpr int32_t kWorkLength = 8700;
constexpr int32_t kIntegerWorkLength = 110;

// Output intervals beyond the start of the target: below each thickness, the step used;
// beyond the last rung the step is 5000.
struct LadderRung {
  float below;
  float step;
};
constexpr std::array<LadderRung, 15> kLadder = {{
    {1.4999f, 0.05f}, {1.9999f, 0.1f}, {4.9999f, 0.2f}, {14.999f, 0.5f}, {19.99f, 1.0f}, {49.99f, 2.0f},
    {149.99f, 5.0f}, {199.99f, 10.0f}, {499.99f, 20.0f}, {1499.9f, 50.0f}, {1999.0f, 100.0f},
    {4999.0f, 200.0f}, {14999.0f, 500.0f}, {19999.0f, 1000.0f}, {49999.0f, 2000.0f},
}};

// Everything a run holds from the accepted inputs to its last line.
struct Run {
  RunParameters params;
  PhysicsRecords physics;
  StoppingModel stopping;
  PopulationVector Y{};
  ChargeFractions fractions;
  ResultFiles files;
  std::array<float, kWorkLength> WORK{};
  std::array<int32_t, kIntegerWorkLength> IWORK{};
  float E = 0.0f;         // current energy, MeV/u
  float velocity = 0.0f;  // atomic units
  int32_t IZP = 0;
  bool adjusted = false;
  int32_t fillerLines = 0;
  float Qmean = 0.0f;  // mean charge inside the target
  ClockReading begin;
  float beginSeconds = 0.0f;
};

// The integrator is called without root finding; this root function is never evaluated.
float noRoot(int32_t&, float&, float*, int32_t&) { return 0.0f; }

float meanCharge(float ZP, const MeanPopulations& mean) { return ZP - (mean.y1s + mean.y2 + mean.y3); }

void writeTooManyElectrons() {
  const std::string stars(50, '*');
  console().writeFree({" "});
  console().writeFree({stars});
  console().writeFree({" too much electrons ..."});
  console().writeFree({" try again with ZP-Q < 29"});
  console().writeFree({stars});
  console().writeFree({" "});
}

// After a refusal the review runs again, unless nobody is left to answer it.
void endIfNoMoreInput() {
  if (console().inputEnded()) endProgram();
}

// The input acceptance loop: review until the inputs describe a projectile the calculation can
// take; leaves the yields, the stopping model, the neutral atom and the initial vector set.
void acceptInputs(Run& run) {
  PhysicsRecords& physics = run.physics;
  const ReferenceComputation computeReference = [&physics](const RunParameters& p, CrossSectionSet& set) {
    physics.collision.ZP = p.projectileZ;
    physics.collision.ZT = p.targetZ;
    computeCrossSections(p.energy, physics.collision, physics.subshells, set);
  };
  for (;;) {
    // The review's cross sections are those of a bare projectile.
    physics.collision.mean = MeanPopulations{};
    physics.subshells.theta.fill(1.0f);
    if (reviewInputs(run.params, physics.crossSections, computeReference) == kInputFileProblem) {
      console().writeFree({"iflag=2 !! Input data file problem"});
      endProgram();
    }
    if (!runInputsAcceptable(run.params)) {
      endIfNoMoreInput();
      continue;
    }
    const RunParameters& p = run.params;
    run.fillerLines = p.linesPerPage - 55;
    run.adjusted = adjustedByUser(run.physics.crossSections);
    if (run.adjusted) run.fillerLines -= 2;
    run.IZP = static_cast<int32_t>(p.projectileZ);
    run.E = p.energy;
    run.physics.collision.ZP = p.projectileZ;
    run.physics.collision.ZT = p.targetZ;
    const float gamma = 1.0f + run.E / 931.5f;
    const float beta = std::sqrt(1.0f - 1.0f / (gamma * gamma));
    run.velocity = 137.036f * beta;
    lookupYields(p.projectileZ, run.physics.rates);
    run.stopping = setupStopping(p, run.E);
    console().writeFree({"initialization of populations"});
    run.physics.atom = neutralOccupations(run.IZP);
    run.Y.fill(0.0f);
    const auto Ne = static_cast<int32_t>(p.projectileZ - p.projectileCharge);
    if (Ne <= 28) {
      initPopulations(run.Y, Ne);
      return;
    }
    writeTooManyElectrons();
    endIfNoMoreInput();
  }
}

// Decay rates, result headers, the cross sections for the incident charge state and the rate
// constants; then the begin time.
void prepareRun(Run& run, const Clock& clock) {
  const RunParameters& p = run.params;
  PhysicsRecords& physics = run.physics;
  // Before the loop the decay rates use the 1s group's effective charge times its scaled
  // binding energy, as the review's cross-section computation left them.
  const float Zr = physics.subshells.Z[kGroup1s] * physics.subshells.theta[kGroup1s];
  physics.decay = decayRates(Zr, run.E, p.targetMass, p.targetDensity, physics.atom, physics.rates);

  run.files.writeHeaders({p, run.E, run.velocity, run.adjusted, run.fillerLines, clock.today(), physics.crossSections});

  computeMeanPopulations(run.Y, physics.collision.mean);
  run.Qmean = meanCharge(p.projectileZ, physics.collision.mean);
  computeCrossSections(run.E, physics.collision, physics.subshells, physics.crossSections);
  convertToRateConstants(p, physics);

  run.begin = clock.now();
  run.beginSeconds = secondsOfDay(run.begin);
  console().write("(2X,'begin time =',2X,I2,' h ',I2,' mn ',I2,' s')",
                  {run.begin.hours, run.begin.minutes, run.begin.seconds});
}

// Advances the populations from T to X with a fresh integrator start; true on success.
bool integrateInterval(Run& run, float& T, float X, int32_t& stepsShown) {
  int32_t N = kEquations;
  float TOUT = X;
  int32_t MSTATE = 1;
  int32_t NROOT = 0;
  float EPS = run.params.erel;
  float EWT = run.params.erabs;
  int32_t MINT = 3;
  int32_t LENW = kWorkLength;
  int32_t LENIW = kIntegerWorkLength;
  bindRateEquations(run.physics.rates, run.physics.collision.mean);
  QDIFF(N, T, run.Y.data(), rateRhs, TOUT, MSTATE, NROOT, EPS, EWT, MINT, run.WORK.data(), LENW, run.IWORK.data(),
        LENIW, noRoot);
  if (MSTATE > 2) {
    reportIntegrationFailure(MSTATE);
    return false;
  }
  stepsShown = run.IWORK[2];
  return true;
}

// Clamps the populations, derives the mean values and fractions, and writes the step's lines.
void recordStep(Run& run, float T) {
  for (float& y : run.Y) y = std::max(y, 0.0f);
  MeanPopulations& mean = run.physics.collision.mean;
  computeMeanPopulations(run.Y, mean);
  run.Qmean = meanCharge(run.params.projectileZ, mean);
  computeChargeFractions(run.Y, run.params.projectileZ, run.physics.rates.omegaK, run.fractions);
  run.files.writeStep(T, run.fractions, mean, run.Qmean);
}

void writeElapsed(std::string_view format, float beginSeconds, const ClockReading& reading) {
  const ElapsedTime elapsed = elapsedSince(beginSeconds, reading);
  console().write(format, {elapsed.hours, elapsed.minutes, elapsed.seconds});
}

// The thickness loop; returns the last output thickness X and the thickness Xu of the last refresh.
void runThicknessLoop(Run& run, const Clock& clock, float& X, float& Xu) {
  const RunParameters& p = run.params;
  float T = 0.0f;
  X = p.minStep;
  Xu = 0.0f;
  float Qu = run.Qmean;
  int32_t stepsShown = 0;
  for (;;) {
    // The energy used over the coming interval is the one reached at its end thickness X.
    if (refreshDue(X, Xu, Qu, run.Qmean, run.stopping)) {
      updateEnergy(run.E, p, run.stopping, X - Xu, run.physics);
      Xu = X;
      Qu = run.Qmean;
      writeElapsed("(2X,'restart integration ...','(elapsed time=',2X,I2,' h ',I2,' mn ',F5.2,' s)')",
                   run.beginSeconds, clock.now());
    }
    if (!integrateInterval(run, T, X, stepsShown)) endProgram();
    recordStep(run, T);
    T = X;
    console().write("(2X,'achieved thickness=',F9.2,4X,'(iteration # for ','this step=',I5,')')", {T, stepsShown});
    stepsShown = 0;
    if (X >= p.maxThickness) return;
    X = nextThickness(X, p.minStep, p.maxStep, p.maxThickness);
  }
}

void writeClosingLines(int32_t IZP) {
  console().writeFree({"output data in files:"});
  console().writeFree({"  0 to  6 e- charge states    in KOR06.PRN"});
  console().writeFree({"  7 to 13 e- charge states    in KOR713.PRN"});
  if (IZP >= 14) console().writeFree({" 14 to 20 e- charge states    in KOR1420.PRN"});
  if (IZP >= 21) console().writeFree({" 21 to 28 e- charge states    in KOR2128.PRN"});
  console().writeFree({" bare,1s,2s,2p,1s²,1s2s,1s2p,1s²2s,1s²2p ions "});
  console().writeFree({" and sum of these             in KORPIED.PRN"});
  console().writeFree({" mean 1s,2s,2p,3s,3p and 3d populations"});
  console().writeFree({"                              in POPMEAN.PRN"});
  console().writeFree({"  "});
  console().writeFree({"WARNING! Next calculation will overwrite these files"});
  console().writeFree({"Think to save or rename these results ! "});
}

void endRun(Run& run, const Clock& clock, float X, float Xu) {
  const ClockReading end = clock.now();
  console().write("(4X,'end time =',2X,I2,' h ',I2,' mn ',I2,' s')", {end.hours, end.minutes, end.seconds});
  writeElapsed("(1X,'elapsed time=',2X,I2,' h ',I2,' mn ',F5.2,' s')", run.beginSeconds, end);
  run.E = finalEnergy(run.E, run.stopping, run.params.maxThickness, X, Xu);
  console().write("(35X,'final energy :',1X,G10.5,'(MeV/u)')", {run.E});
  run.files.writeTrailers(run.begin, end, run.E);
  writeClosingLines(run.IZP);
}

}  // namespace

float thicknessStep(float X, float minStep, float maxStep) {
  const float firstStepLimit = 20.0f * minStep;
  if (X < firstStepLimit || X <= 0.2f) return minStep;
  for (const LadderRung& rung : kLadder) {
    if (X < rung.below) return std::min(maxStep, rung.step);
  }
  return std::min(maxStep, 5000.0f);
}

float nextThickness(float X, float minStep, float maxStep, float tmax) {
  const float next = X + thicknessStep(X, minStep, maxStep);
  return next > tmax ? tmax : next;
}

void reportIntegrationFailure(int32_t MSTATE) {
  console().writeFree({"problem integrating with QDIFF"});
  if (MSTATE == 3) {
    console().writeFree({" more than 1000 iterations have been atempted ..."});
    console().writeFree({" try reducing maximum step size"});
  } else if (MSTATE == 4) {
    console().writeFree({" you are probably asking too much accuracy ..."});
    console().writeFree({" try again with larger uncertainties"});
  } else if (MSTATE >= 5) {
    console().writeFree({" for some reason, the problem is very stiff and",
                         " cannot be solved with the present integration routine"});
  }
}

void runCalculation(const Clock& clock) {
  // Run is large (the integrator's work arrays): kept off the stack.
  auto run = std::make_unique<Run>();
  run->params.linesPerPage = 64;
  run->params.fullReport = 1;
  buildConfigTable();
  acceptInputs(*run);
  prepareRun(*run, clock);
  float X = 0.0f, Xu = 0.0f;
  runThicknessLoop(*run, clock, X, Xu);
  endRun(*run, clock, X, Xu);
}

// Speed of the calculation: one thickness step (one integrator call) of a 28-electron
// projectile, and the whole shipped default run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "crosssections/cross_sections.h"
#include "driver/classic_program.h"
#include "driver/clock.h"
#include "kinetics/rate_constants.h"
#include "kinetics/rate_equations.h"
#include "kinetics/state_space.h"
#include "numerics/qdiff.h"
#include "text/console.h"

namespace {

namespace fs = std::filesystem;

float noRoot(int32_t&, float&, float*, int32_t&, void*) { return 0.0f; }

// Kr8+ (28 electrons) at 20 MeV/u in carbon: the rate constants of the incident charge state.
struct KryptonStep {
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
  NumericalMessages messages{console};
  RateConstants rates;
  RateEquations equations;
  MeanPopulations mean;
  PopulationVector Y{};
  std::array<float, 8700> WORK{};
  std::array<int32_t, 110> IWORK{};

  KryptonStep() {
    initPopulations(Y, 28);
    Collision collision{36.0f, 6.0f, 20.0f, {}};
    SubshellParameters subshells;
    CrossSectionSet set;
    computeMeanPopulations(Y, collision.mean);
    ModelReports reports{console, messages, {}};
    computeCrossSections(20.0f, collision, subshells, set, reports);
    lookupYields(36.0f, rates);
    const DecayRates decay = decayRates(subshells.Z[kGroup1s] * subshells.theta[kGroup1s], 20.0f, 12.01f, 2.0f,
                                        neutralOccupations(36), rates);
    scaleRateConstants(0.006023f / 12.01f, set, decay, rates);
    mean = collision.mean;
    bindRateEquations(rates, mean, equations);
  }

  // One integrator call from T to TOUT with a fresh start, as the driver makes it (with the
  // rows of the rate equations that read the perturbed population, or with all rows).
  int32_t integrate(PopulationVector& populations, float from, float to, bool structured = true) {
    int32_t N = kEquations, MSTATE = 1, NROOT = 0, MINT = 3, LENW = 8700, LENIW = 110;
    float T = from, TOUT = to, EPS = 1.0e-4f, EWT = 1.0e-7f;
    const OdeRhsStructure structure{rateRhsRows, equations.readers.start.data(), equations.readers.row.data()};
    OdeCaller caller{&equations, messages};
    if (structured) caller.structure = &structure;
    QDIFF(N, T, populations.data(), rateRhs, TOUT, MSTATE, NROOT, EPS, EWT, MINT, WORK.data(), LENW, IWORK.data(),
          LENIW, noRoot, caller);
    return MSTATE;
  }
};

// The step from `from` to `to` µg/cm², starting from the populations integrated up to `from`;
// the third argument 0 evaluates every row of the rate equations for every Jacobian column.
void BM_ThicknessStep28Electrons(benchmark::State& state) {
  KryptonStep step;
  const auto from = static_cast<float>(state.range(0)) / 4.0f;
  const auto to = static_cast<float>(state.range(1)) / 4.0f;
  const bool structured = state.range(2) != 0;
  if (from > 0.0f) step.integrate(step.Y, 0.0f, from);
  for (auto _ : state) {
    PopulationVector Y = step.Y;
    benchmark::DoNotOptimize(step.integrate(Y, from, to, structured));
    benchmark::DoNotOptimize(Y.data());
  }
  state.counters["steps"] = static_cast<double>(step.IWORK[2]);
}
// First step 0 → 0.25, a step early in the target 20 → 22, a late one 1500 → 1600 µg/cm².
BENCHMARK(BM_ThicknessStep28Electrons)
    ->ArgsProduct({{0}, {1}, {0, 1}})
    ->ArgsProduct({{80}, {88}, {0, 1}})
    ->ArgsProduct({{6000}, {6400}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_ShippedDefaultRun(benchmark::State& state) {
  const fs::path shipped = fs::path(__FILE__).parent_path().parent_path() / "data/ruziri.dat";
  const fs::path previous = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "korvel-bench-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  fs::current_path(folder);
  const SystemClock clock;
  for (auto _ : state) {
    fs::copy_file(shipped, "ruziri.dat", fs::copy_options::overwrite_existing);
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    runClassicProgram(console, clock);
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}
BENCHMARK(BM_ShippedDefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace

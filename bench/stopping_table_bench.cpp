// Building the stopping table of a run from the built-in stopping model: every row from the
// incident energy down to 0.01 MeV/u, as a run that follows the energy loss sets it up once.
#include <benchmark/benchmark.h>

#include "stopping/energy_loss.h"

namespace {

void BM_StoppingTable(benchmark::State& state, int Z1, int Z2, double energy) {
  const StoppingCase stoppingCase = *::stoppingCase({Z1, elementData(Z1).A}, {{Z2, 1.0}});
  for (auto _ : state) {
    auto table = stoppingTable(stoppingCase, energy);
    benchmark::DoNotOptimize(table);
  }
}

BENCHMARK_CAPTURE(BM_StoppingTable, Kr_in_C_20MeVu, 36, 6, 20.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoppingTable, U_in_Au_500MeVu, 92, 79, 500.0)->Unit(benchmark::kMicrosecond);

}  // namespace

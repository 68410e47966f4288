// One computation of the cross-section set: the ionization integrals, both capture models and
// the excitation quadratures, as at every energy refresh of a run.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include "crosssections/cross_sections.h"
#include "text/console.h"

namespace {

void BM_ComputeCrossSections(benchmark::State& state, float ZP, float ZT, float energy,
                             float electrons1s) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  NumericalMessages messages(console);
  ModelReports reports{console, messages, {}};
  Collision collision;
  collision.ZP = ZP;
  collision.ZT = ZT;
  collision.mean.y1s = electrons1s;
  SubshellParameters subshells;
  CrossSectionSet set;
  for (auto _ : state) {
    computeCrossSections(energy, collision, subshells, set, reports);
    benchmark::DoNotOptimize(set);
    out.str("");
  }
}

BENCHMARK_CAPTURE(BM_ComputeCrossSections, Ar_on_C_20MeVu_bare, 18.0f, 6.0f, 20.0f, 0.0f)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ComputeCrossSections, U_on_Au_500MeVu_1s2, 92.0f, 79.0f, 500.0f, 2.0f)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

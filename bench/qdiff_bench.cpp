// One QDIFF call as the program makes it (N = 84, MINT 3, fresh start, the program's work
// arrays) on a stiff master equation: 84 states exchanging population with rates spread
// over five decades. Reports the time per call and, through the "per_step" counter, per step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "numerics/qdiff.h"
#include "text/console.h"

namespace {
constexpr int32_t kStates = 84;

// A transfer of population from state `from` to state `to` at `rate` (0.1 to 10^4).
struct Transfer {
  int32_t from, to;
  float rate;
};

// Transfers between neighbours up to three states apart and a scattering of long-range
// couplings, as in a charge-state kinetics.
std::vector<Transfer> makeTransfers() {
  std::vector<Transfer> transfers;
  for (int32_t j = 0; j < kStates; ++j) {
    for (int32_t i = 0; i < kStates; ++i) {
      const int32_t distance = i > j ? i - j : j - i;
      if (i == j || (distance > 3 && (i + j) % 11 != 0)) continue;
      const int32_t decade = (7 * i + 13 * j) % 50;  // tenths of a decade above 0.1
      float rate = 0.1f;
      for (int32_t d = 0; d < decade; ++d) rate = rate * 1.2589254f;
      transfers.push_back({j, i, rate});
    }
  }
  return transfers;
}
const std::vector<Transfer> kTransfers = makeTransfers();

void masterEquation(int32_t& N, float&, float* Y, float* YDOT, void*) {
  for (int32_t i = 0; i < N; ++i) YDOT[i] = 0.0f;
  for (const Transfer& t : kTransfers) {
    const float flow = t.rate * Y[t.from];
    YDOT[t.to] = YDOT[t.to] + flow;
    YDOT[t.from] = YDOT[t.from] - flow;
  }
}

void BM_QdiffProgramCall(benchmark::State& state) {
  std::vector<float> WORK(8700);
  std::vector<int32_t> IWORK(110);
  std::vector<float> Y(kStates);
  int32_t N = kStates, MSTATE = 1, NROOT = 0, MINT = 3, LENW = 8700, LENIW = 110;
  float EPS = 1.0e-4f, EWT = 1.0e-6f;
  const float TOUT0 = static_cast<float>(state.range(0)) / 10.0f;
  double steps = 0.0;
  int32_t lastSteps = 0, lastJacobians = 0;
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  NumericalMessages messages(console);
  OdeCaller caller{nullptr, messages};
  for (auto _ : state) {
    std::fill(Y.begin(), Y.end(), 0.0f);
    Y[0] = 1.0f;
    float T = 0.0f, TOUT = TOUT0;
    MSTATE = 1;
    QDIFF(N, T, Y.data(), masterEquation, TOUT, MSTATE, NROOT, EPS, EWT, MINT, WORK.data(), LENW, IWORK.data(),
          LENIW, nullptr, caller);
    benchmark::DoNotOptimize(Y.data());
    if (MSTATE != 2) state.SkipWithError("QDIFF did not reach TOUT");
    lastSteps = IWORK[2];
    lastJacobians = IWORK[4];
    steps += lastSteps;
  }
  state.counters["steps"] = lastSteps;
  state.counters["jacobians"] = lastJacobians;
  state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// TOUT = 0.1 and 10: a short and a long interval.
BENCHMARK(BM_QdiffProgramCall)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace

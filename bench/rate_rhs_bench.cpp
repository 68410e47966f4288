/*
 * Times the right-hand side of the rate equations and, separately, the binding that evaluates
 * their coefficients. Both benchmarks start from one helper, which draws pseudo-random rates and
 * populations, derives the mean populations and binds the equations. The bound object reaches
 * rateRhs through its untyped last argument, so binding has to come before the first timed call.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "kinetics/rate_equations.h"
#include "kinetics/state_space.h"

namespace {

// Rate constants and mean populations of the size a mid-Z ion in carbon sees, and a spread-out
// vector, so that every coefficient and inflow is live.
void bindTypicalRates(PopulationVector& Y, RateEquations& equations) {
  // The fixed seed repeats the same draws in every run with the same standard library, so timings
  // can be compared.
  std::mt19937 engine(1);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  RateConstants rates;
  // Values are drawn in the order of this list and the populations come afterwards, so inserting a
  // field shifts every later value.
  for (float* field : {&rates.cap1s, &rates.cap2s, &rates.cap2p, &rates.cap3s, &rates.cap3p,
                       &rates.cap3d, &rates.ion1s, &rates.ion2s, &rates.ion2p, &rates.ion3s,
                       &rates.ion3p, &rates.ion3d, &rates.exc1s2s, &rates.exc1s2p, &rates.exc1s3s,
                       &rates.exc1s3p, &rates.exc1s3d, &rates.exc2s3s, &rates.exc2s3p,
                       &rates.exc2s3d, &rates.exc2p3s, &rates.exc2p3p, &rates.exc2p3d,
                       &rates.exc2s2p, &rates.exc3s3p, &rates.exc3p3d, &rates.rad2p1s,
                       &rates.dex3s2p, &rates.dex3p1s, &rates.dex3p2s, &rates.dex3d2p,
                       &rates.augKLL, &rates.augKLM, &rates.augLMM})
    *field = 1e-3f * unit(engine);
  for (float& y : Y) y = unit(engine);
  MeanPopulations mean;
  computeMeanPopulations(Y, mean);
  bindRateEquations(rates, mean, equations);
}

void BM_rateRhs(benchmark::State& state) {
  PopulationVector Y;
  PopulationVector YDOT;
  RateEquations equations;
  bindTypicalRates(Y, equations);
  int32_t N = kEquations;
  float T = 0.0f;
  for (auto _ : state) {
    rateRhs(N, T, Y.data(), YDOT.data(), &equations);
    benchmark::DoNotOptimize(YDOT.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_rateRhs);

// The per-interval cost of evaluating the coefficients once.
void BM_bindRateEquations(benchmark::State& state) {
  PopulationVector Y;
  RateEquations equations;
  bindTypicalRates(Y, equations);
  // Only cap1s is set here; the helper above serves mainly to fill the populations that the means
  // are computed from.
  RateConstants rates;
  rates.cap1s = 1e-4f;
  MeanPopulations mean;
  computeMeanPopulations(Y, mean);
  for (auto _ : state) {
    bindRateEquations(rates, mean, equations);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_bindRateEquations);

}  // namespace

#pragma once
// The rate equations dY/dT of the population vector, the right-hand side of the integrator.
#include <array>
#include <cstdint>

#include "kinetics/populations.h"
#include "kinetics/rate_constants.h"

// Inflows into one configuration: at most seventeen processes of the transition table.
inline constexpr int32_t kMaxInflows = 17;

// Coefficients of the derivative of P(j) in one n = 3 distribution of capacity C, with gain g,
// loss l and pair factor O of the other two subshells.
struct Shell3Coefficients {
  float stay = 0.0f;       // −[(C − j)·g + j·l], times P(j)
  float fromBelow = 0.0f;  // (C − j + 1)·g, times P(j − 1)
  float fromAbove = 0.0f;  // (j + 1)·l, times P(j + 1)
  float augerStay = 0.0f;  // −(j·O + j·(j − 1)), times P(j), inside the F bracket
  float augerOne = 0.0f;   // (j + 1)·O, times P(j + 1)
  float augerTwo = 0.0f;   // (j + 2)·(j + 1), times P(j + 2)
};

// Which rows of rateRhs read which positions of Y, in compressed columns with 1-based
// indices, as the integrator takes them (OdeRhsStructure): the rows reading position J are
// row[start[J - 1] - 1] .. row[start[J] - 2], ascending.
struct RateReaders {
  std::array<int32_t, kEquations + 1> start{};
  std::array<int32_t, kEquations * (kMaxInflows + 1)> row{};
};

// Everything rateRhs reads: the coefficients of one integrated interval. The coefficients of
// the inflows into configuration element k follow one another in the order of the transition
// table, k ascending, one for each source configuration that exists (which sources exist
// follows from the state space alone). readers is the pattern of the reads (start[0] is 0
// until the first binding).
struct RateEquations {
  std::array<float, kConfigurations> minusLoss{};  // −D(k)
  std::array<float, kConfigurations * kMaxInflows> coefficient{};
  std::array<Shell3Coefficients, kEquations - kConfigurations> shell3{};  // element − 63
  float F = 0.0f;
  RateReaders readers;
};

// Binds the rate constants and mean populations, which stay fixed over one integrated
// interval, into the coefficients rateRhs reads.
void bindRateEquations(const RateConstants& rates, const MeanPopulations& mean, RateEquations& equations);

// dY/dT per µg/cm² for the 84 populations, the integrator's right-hand side; USERDATA points to
// the bound RateEquations and T is not used.
void rateRhs(int32_t& N, float& T, float* Y, float* YDOT, void* USERDATA);

// The rows ROWS(1..NROW) (positions) of rateRhs alone, each exactly as rateRhs computes it.
void rateRhsRows(int32_t& N, float& T, float* Y, int32_t NROW, const int32_t* ROWS, float* YDOT, void* USERDATA);

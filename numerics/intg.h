#pragma once
// Adaptive quadrature of F over (BOUND, +inf) (INF = 1), (-inf, BOUND) (INF = -1) or the whole
// line (INF = 2), with Gauss–Kronrod 7/15 rules on a mapped range and epsilon extrapolation.
// The integrand receives the caller's USERDATA pointer; messages go to the caller's service.
#include <cstdint>

#include "numerics/machine.h"

using QuadratureIntegrand = float (*)(float& X, void* USERDATA);

// The caller's side of a quadrature: the pointer handed to the integrand and the message service.
struct QuadratureCaller {
  void* userData = nullptr;
  NumericalMessages& messages;
};

void INTG(QuadratureIntegrand F, float& BOUND, int32_t& INF, float& EPSABS, float& EPSREL,
          float& RESULT, float& ABSERR, int32_t& NEVAL, int32_t& IER, int32_t& LIMIT, int32_t& LENW,
          int32_t& LAST, int32_t* IWORK, float* WORK, QuadratureCaller& caller);

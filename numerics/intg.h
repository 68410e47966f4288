#pragma once
// Adaptive quadrature of F over (BOUND, +inf) (INF = 1), (-inf, BOUND) (INF = -1) or the whole
// line (INF = 2), with Gauss–Kronrod 7/15 rules on a mapped range and epsilon extrapolation.
#include <cstdint>

using QuadratureIntegrand = float (*)(float& X);

void INTG(QuadratureIntegrand F, float& BOUND, int32_t& INF, float& EPSABS, float& EPSREL,
          float& RESULT, float& ABSERR, int32_t& NEVAL, int32_t& IER, int32_t& LIMIT, int32_t& LENW,
          int32_t& LAST, int32_t* IWORK, float* WORK);

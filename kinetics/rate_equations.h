#pragma once
// The rate equations dY/dT of the population vector, the right-hand side of the integrator.
#include <cstdint>

#include "kinetics/populations.h"
#include "kinetics/rate_constants.h"

// The rate constants and mean populations rateRhs reads until the next binding. The driver
// binds them before every integrator call (they stay fixed over one interval).
void bindRateEquations(const RateConstants& rates, const MeanPopulations& mean);

// dY/dT per µg/cm² for the 84 populations; T is not used.
void rateRhs(int32_t& N, float& T, float* Y, float* YDOT);

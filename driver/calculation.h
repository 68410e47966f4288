#pragma once
// The whole life of one run of the calculation program: input acceptance, preparation, the
// thickness loop with its integrator calls and refreshes, and the end of the run.
#include <cstdint>

#include "driver/clock.h"

// Runs the calculation on the process's console in the current working directory. Paths that
// cannot go on (input file problem, stopping-power problem, integration failure) end the program.
void runCalculation(const Clock& clock);

// Thickness increment after the thickness X just reached (µg/cm²): the minimum step at the
// start of the target, then a ladder of output intervals that widen with X, capped by the
// maximum step.
float thicknessStep(float X, float minStep, float maxStep);

// The next output thickness after X, clamped to tmax.
float nextThickness(float X, float minStep, float maxStep, float tmax);

// The console explanation of an integrator return MSTATE > 2.
void reportIntegrationFailure(int32_t MSTATE);

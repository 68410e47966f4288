#pragma once
// Inputs that the formulas of the calculation cannot take. Each check writes one clear
// console message naming the value and what is allowed, and returns false.
#include "input/calculation_inputs.h"
#include "input/run_parameters.h"
#include "text/console.h"

// The lowest energy (MeV/u) the cross-section models take.
inline constexpr float kLowestEnergy = 0.01f;

// The tolerances the integrator can honour: a relative one from about the single-precision unit
// roundoff (1.19E-07) to 10 %, an absolute threshold from 0 (relative control only) to 0.1.
inline constexpr float kLowestRelativeTolerance = 1.2e-7f;
inline constexpr float kHighestRelativeTolerance = 0.1f;
inline constexpr float kHighestAbsoluteTolerance = 0.1f;

// What the review checks before it computes the cross sections: what the models need (INT(ZP) in
// 1..92, an energy of at least kLowestEnergy, ZT above 0 and at most 92, AT and density
// positive), tolerances the integrator can honour, and values the parameter file can hold.
bool reviewedInputsAcceptable(const RunParameters& params, Console& console);

// Whether the parameter file can hold every value of the record so that it reads back.
bool parameterFileHolds(const RunParameters& params, Console& console);

// Everything the calculation needs: the models' inputs, a charge not above ZP, a positive
// projectile mass, positive minimum and maximum steps that reach the maximum thickness in at
// most a million output thicknesses of single precision, user factors that are not negative
// and, with the energy loss followed through two points, two distinct points (E1 ≠ E2 and
// S1 ≠ S2) whose line does not give a stopping power of exactly 0 at the incident energy (a
// table's rows are checked where it is read). The tolerances are the front end's to check:
// the integrator itself reports one it cannot honour.
bool runInputsAcceptable(const CalculationInputs& inputs, Console& console);

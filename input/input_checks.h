#pragma once
// Inputs that the formulas of the calculation cannot take. Each check writes one clear
// console message naming the value and what is allowed, and returns false.
#include "input/calculation_inputs.h"
#include "text/console.h"

// The lowest energy (MeV/u) the cross-section models take.
inline constexpr float kLowestEnergy = 0.01f;

// What the cross-section models need: INT(ZP) in 1..92; an energy of at least kLowestEnergy;
// ZT above 0 and at most 92; AT and density positive.
bool modelInputsAcceptable(const CalculationInputs& inputs, Console& console);

// Everything the calculation needs beyond the models: the model inputs, a charge not above ZP,
// a positive projectile mass, positive minimum and maximum steps and, with the energy loss
// followed through two points, two distinct points (E1 ≠ E2 and S1 ≠ S2) whose line does not
// give a stopping power of exactly 0 at the incident energy (a table's rows are checked where
// it is read).
bool runInputsAcceptable(const CalculationInputs& inputs, Console& console);

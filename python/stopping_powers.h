#pragma once
// korvel.stopping: the stopping calculator (case/stopping_calculator.h) by keywords, for an ion
// in an element, a formula, a material or a compound by mass parts, at an array of energies.
#include <pybind11/pybind11.h>

// Adds the compiled function `stopping` to the module.
void addStoppingFunctions(pybind11::module_& module);

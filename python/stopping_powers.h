#pragma once
// korvel.stopping: the built-in stopping-power model for an ion in an element or a compound,
// by keywords, at one energy or an array of energies.
#include <pybind11/pybind11.h>

// Adds the compiled function `stopping` to the module.
void addStoppingFunctions(pybind11::module_& module);

#pragma once
// korvel.materials: the material table that targets name (case/materials.h), as records.
#include <pybind11/pybind11.h>

// Adds the compiled function `materials` to the module.
void addMaterialFunctions(pybind11::module_& module);

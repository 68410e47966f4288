#include "python/material_table.h"

#include "case/materials.h"

namespace py = pybind11;

namespace {

// {symbol: mass fraction} of the material's elements, in the order named.
py::dict massFractionsOf(const Material& material) {
  py::dict fractions;
  for (const Constituent& constituent : materialComposition(material).constituents) {
    fractions[constituent.element->symbol] = constituent.massFraction;
  }
  return fractions;
}

py::tuple aliasesOf(const Material& material) {
  py::list aliases;
  for (const std::string_view alias : materialAliases(material)) aliases.append(py::str(alias.data(), alias.size()));
  return py::tuple(aliases);
}

// Each material as a dict: name, formula (None for a mixture by mass), mass_fractions, density
// (g/cm³, a gas's at 1 atm and 20 °C), phase, source, aliases; in the order of `korvel materials`.
py::list materialRecords() {
  py::list records;
  for (const Material& material : materials()) {
    py::dict record;
    record["name"] = material.name;
    record["formula"] = *material.formula != '\0' ? py::object(py::str(material.formula)) : py::none();
    record["mass_fractions"] = massFractionsOf(material);
    record["density"] = listedDensity(material);
    record["phase"] = phaseName(material.phase);
    record["source"] = material.source;
    record["aliases"] = aliasesOf(material);
    records.append(record);
  }
  return records;
}

}  // namespace

void addMaterialFunctions(py::module_& module) { module.def("materials", &materialRecords); }

#include "python/stopping_powers.h"

#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "case/builtin_stopping.h"
#include "case/elements.h"
#include "case/strings.h"
#include "input/exit_status.h"
#include "python/calculations.h"
#include "python/keywords.h"
#include "stopping/stopping_power.h"

namespace py = pybind11;

namespace {

constexpr const char* kElementAccepted = "an element symbol (\"Kr\") or an atomic number from 1 to 92";

KorvelFailure wrongValue(const std::string& origin, const std::string& found, const std::string& accepted) {
  return {kExitInputError, problemAt(ProblemKind::kInvalidInput, origin, found, accepted).message};
}

// The element a keyword names by symbol or atomic number.
const Element& elementOf(const py::handle& value, const std::string& origin) {
  const Element* element = nullptr;
  if (py::isinstance<py::str>(value)) {
    element = elementBySymbol(value.cast<std::string>());
  } else if (const Outcome<int32_t> Z = keywordWhole(value, origin, kElementAccepted); std::holds_alternative<int32_t>(Z)) {
    element = elementByZ(std::get<int32_t>(Z));
  }
  if (element == nullptr) throw wrongValue(origin, foundText(value), kElementAccepted);
  return *element;
}

// The target: one element, or a compound as {element: mass fraction}.
std::vector<TargetComponent> targetOf(const py::handle& value) {
  if (!py::isinstance<py::dict>(value)) return {{elementOf(value, "target=").Z, 1.0}};
  std::vector<TargetComponent> components;
  for (const auto& [key, fraction] : value.cast<py::dict>()) {
    const std::string origin = "target[" + foundText(key) + "]";
    const double weight = valueOrFailure(keywordReal(fraction, origin, "a mass fraction above 0"));
    if (!(weight > 0.0)) throw wrongValue(origin, foundText(fraction), "a mass fraction above 0");
    components.push_back({elementOf(key, origin).Z, weight});
  }
  if (components.empty()) throw wrongValue("target=", "{}", "an element, or a dict of elements and mass fractions");
  return components;
}

EffectiveCharge effectiveChargeOf(const std::string& name) {
  if (const std::optional<EffectiveCharge> charge = effectiveChargeNamed(name)) return *charge;
  throw wrongValue("effective_charge=", "\"" + name + "\"", "\"pierce-blann\", \"hubert\" or \"bare\"");
}

// Electronic and nuclear stopping powers (MeV/(mg/cm²)) at every energy of the array.
py::tuple stoppingPowers(const py::handle& projectile, const py::array_t<double, py::array::c_style>& energies,
                         const py::handle& target, const py::handle& mass, const std::string& effectiveCharge,
                         bool graphiteIcru90) {
  const Element& ion = elementOf(projectile, "projectile=");
  const double A =
      mass.is_none() ? ion.isotopeMass : valueOrFailure(keywordReal(mass, "mass=", "the projectile's mass in u"));
  const StoppingOptions options{effectiveChargeOf(effectiveCharge), graphiteIcru90};
  const std::optional<StoppingCase> checked = stoppingCase({ion.Z, A}, targetOf(target), options);
  if (!checked) throw wrongValue("mass=", shortestText(A), "a positive mass in u");

  py::array_t<double> electronic(energies.request().shape), nuclear(energies.request().shape);
  const double* E = energies.data();
  double* Se = electronic.mutable_data();
  double* Sn = nuclear.mutable_data();
  for (py::ssize_t i = 0; i < energies.size(); ++i) {
    const std::optional<StoppingPower> S = stoppingPower(*checked, E[i]);
    if (!S) {
      throw wrongValue("energy=", shortestText(E[i]),
                       "energies from " + shortestText(kLowestStoppingEnergy) + " to " +
                           shortestText(kHighestStoppingEnergy) + " MeV/u, the range of the model");
    }
    Se[i] = S->electronic;
    Sn[i] = S->nuclear;
  }
  return py::make_tuple(electronic, nuclear);
}

}  // namespace

void addStoppingFunctions(py::module_& module) {
  module.def("stopping", &stoppingPowers, py::arg("projectile"), py::arg("energies"), py::arg("target"),
             py::arg("mass"), py::arg("effective_charge"), py::arg("graphite_icru90"));
}

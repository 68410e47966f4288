/*
 * Turns the Python arguments of one stopping query into plain C++ values, runs the calculation on
 * them and packs the rows into NumPy arrays. Everything that reads Python objects happens first,
 * while the interpreter lock is held; the calculation then runs without the lock, on the finished
 * query alone. The lock is back before an error is raised or an array is made. Bad input leaves
 * through an exception, so a query that reaches the calculation has been read in full.
 */
#include "python/stopping_powers.h"

#include <pybind11/numpy.h>

#include <limits>
#include <string>
#include <vector>

#include "case/builtin_stopping.h"
#include "case/stopping_calculator.h"
#include "input/exit_status.h"
#include "python/calculations.h"
#include "python/keywords.h"

namespace py = pybind11;

namespace {

constexpr const char* kElementAccepted = "an element symbol (\"Kr\") or an atomic number from 1 to 92";

// An element, formula or material as text, an atomic number as its digits.
std::string nameOf(const py::handle& value, const std::string& origin, const std::string& accepted) {
  // Text passes through unchecked here; a number becomes its decimal digits, so 36 goes on as
  // "36".
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  return std::to_string(valueOrFailure(keywordWhole(value, origin, accepted)));
}

// The target: a name as a case's target, or a compound as {element: mass part}.
std::variant<std::string, std::vector<TargetPart>> targetOf(const py::handle& value) {
  if (!py::isinstance<py::dict>(value)) {
    return nameOf(value, "target=", "an element, a formula, a material of korvel.materials(), or a dict of elements "
                                    "and mass fractions");
  }
  // Parts keep the dict's order and are not merged: "C" and 6 are different keys and give two
  // entries. An empty dict gives an empty list.
  std::vector<TargetPart> parts;
  for (const auto& [key, part] : value.cast<py::dict>()) {
    // Made per entry and stored with the part, so that a message can point at the entry concerned
    // and not just at the target.
    const std::string origin = "target[" + foundText(key) + "]";
    parts.push_back({nameOf(key, origin, kElementAccepted),
                     valueOrFailure(keywordReal(part, origin, "a mass fraction above 0")), origin});
  }
  return parts;
}

// None means the argument was not given; anything else has to read as a number or the call fails.
std::optional<double> optionalReal(const py::handle& value, const std::string& origin, const std::string& accepted) {
  if (value.is_none()) return std::nullopt;
  return valueOrFailure(keywordReal(value, origin, accepted));
}

EffectiveCharge effectiveChargeOf(const std::string& name) {
  if (const std::optional<EffectiveCharge> charge = effectiveChargeNamed(name)) return *charge;
  throw KorvelFailure{kExitInputError, problemAt(ProblemKind::kInvalidInput, "effective_charge=", "\"" + name + "\"",
                                                 kEffectiveChargeNames)
                                           .message};
}

StoppingQuery queryOf(const py::handle& projectile, const py::array_t<double, py::array::c_style>& energies,
                      const py::handle& target, const py::handle& mass, const py::handle& thickness,
                      const std::string& effectiveCharge, bool graphiteIcru90) {
  StoppingQuery query;
  query.keys = {"projectile=", "target=", "energy=", "mass=", "thickness="};
  query.projectile = nameOf(projectile, "projectile=", kElementAccepted);
  query.target = targetOf(target);
  query.projectileMass = optionalReal(mass, "mass=", "the projectile's mass in u");
  query.thickness = optionalReal(thickness, "thickness=", "a thickness in mg/cm²");
  // The c_style flag makes the elements contiguous, so this pointer range covers them all; an
  // array of several dimensions is flattened row by row.
  query.energies.assign(energies.data(), energies.data() + energies.size());
  query.charge = effectiveChargeOf(effectiveCharge);
  query.graphiteIcru90 = graphiteIcru90;
  return query;
}

// The answers as arrays by energy: electronic and nuclear stopping (MeV/(mg/cm²)), CSDA range
// (mg/cm²) and, with a thickness, the energy after it (NaN where the ion stops inside) and
// whether it stops; None for these two without a thickness.
py::tuple stoppingArrays(const StoppingAnswers& answers) {
  const py::ssize_t count = static_cast<py::ssize_t>(answers.rows.size());
  // These arrays start with unset memory, so every element handed back must be written in the
  // loop.
  py::array_t<double> electronic(count), nuclear(count), range(count), after(count);
  py::array_t<bool> stopped(count);
  for (py::ssize_t i = 0; i < count; ++i) {
    const StoppingAtEnergy& row = answers.rows[static_cast<size_t>(i)];
    electronic.mutable_at(i) = row.stopping.electronic;
    nuclear.mutable_at(i) = row.stopping.nuclear;
    range.mutable_at(i) = row.range;
    if (!row.after) continue;
    stopped.mutable_at(i) = row.after->stopped;
    // For a stopped ion energyAfterThickness gives the model's lowest energy, which is a floor and
    // not an exit energy; NaN keeps it from being read as one.
    after.mutable_at(i) = row.after->stopped ? std::numeric_limits<double>::quiet_NaN() : row.after->energy;
  }
  if (!answers.thickness) return py::make_tuple(electronic, nuclear, range, py::none(), py::none());
  return py::make_tuple(electronic, nuclear, range, after, stopped);
}

py::tuple stopping(const py::handle& projectile, const py::array_t<double, py::array::c_style>& energies,
                   const py::handle& target, const py::handle& mass, const py::handle& thickness,
                   const std::string& effectiveCharge, bool graphiteIcru90) {
  const StoppingQuery query = queryOf(projectile, energies, target, mass, thickness, effectiveCharge, graphiteIcru90);
  // The lambda bounds the unlocked stretch: its end destroys `released`, which takes the lock
  // again even if the calculation throws. Nothing inside may touch a Python object.
  Outcome<StoppingAnswers> answers = [&query] {
    py::gil_scoped_release released;
    return calculateStopping(query);
  }();
  return stoppingArrays(valueOrFailure(std::move(answers)));
}

}  // namespace

void addStoppingFunctions(py::module_& module) {
  // No argument has a default, so a caller must pass all seven, with None for an absent mass or
  // thickness.
  module.def("stopping", &stopping, py::arg("projectile"), py::arg("energies"), py::arg("target"), py::arg("mass"),
             py::arg("thickness"), py::arg("effective_charge"), py::arg("graphite_icru90"));
}

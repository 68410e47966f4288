// korvel._korvel: the compiled part of the Python module. The package korvel/ around it gives
// the documented face (korvel.run, korvel.scan, korvel.cross_sections, Run, Scan, the errors);
// here are the calculations and the arrays of their rows, with the exact floats of the tables.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <type_traits>

#include "analysis/run_analysis.h"
#include "analysis/summary.h"
#include "analysis/tables.h"
#include "case/reference_entries.h"
#include "case/scan_axes.h"
#include "input/exit_status.h"
#include "kinetics/cross_section_set.h"
#include "python/calculations.h"
#include "python/keywords.h"
#include "python/material_table.h"
#include "python/stopping_powers.h"

namespace py = pybind11;

namespace {

// The korvel exception class of an exit status.
const char* errorClass(int exitStatus) {
  // The names are looked up as attributes of the package korvel when an error is raised, so they
  // must match its classes. Any status not listed, the file error's included, becomes FileError.
  switch (exitStatus) {
    case kExitInputError: return "InputError";
    case kExitRefused: return "RefusedError";
    case kExitIntegrationFailure: return "IntegrationError";
    default: return "FileError";
  }
}

// An array of one float per row from a field of the rows.
template <typename Row>
py::array_t<float> column(const std::vector<Row>& rows, float Row::*field) {
  // The values are copied into memory that the array owns, so it stays valid after the run it came
  // from is gone.
  py::array_t<float> array(static_cast<py::ssize_t>(rows.size()));
  // Unchecked access leaves out the bounds test for each element; the loop is held to the size the
  // array was made with.
  auto out = array.template mutable_unchecked<1>();
  for (size_t i = 0; i < rows.size(); ++i) out(static_cast<py::ssize_t>(i)) = rows[i].*field;
  return array;
}

// An array of rows × columns from an array field of the rows, its first `columns` entries.
template <typename Row, typename Field>
py::array_t<float> matrix(const std::vector<Row>& rows, size_t columns, Field Row::*field) {
  // One row per element of `rows`, also when there are none: the shape is then (0, columns).
  // `columns` must not exceed the length of the field, since the loop indexes it without a test.
  py::array_t<float> array({static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(columns)});
  auto out = array.template mutable_unchecked<2>();
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < columns; ++j) {
      out(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(j)) = (rows[i].*field)[j];
    }
  }
  return array;
}

// The property of a run from a field of its rows (one per output thickness) or of its
// refreshes (one per cross-section set): a float field gives a column, an array field a matrix.
template <typename Row, typename Field>
auto rowsProperty(Field Row::*field, size_t columns = 0) {
  // The member pointer and the column count are captured by value, because the returned function
  // is stored in the Python class and outlives this call.
  return [field, columns](const RunResult& r) {
    const std::vector<Row>* rows = nullptr;
    // Decided at compile time from the type that the member pointer belongs to: the two vectors
    // have different element types, and the assignment for the other one would not compile.
    if constexpr (std::is_same_v<Row, ThicknessRow>) {
      rows = &r.run.rows;
    } else {
      rows = &r.run.refreshes;
    }
    // Also a compile-time choice, as a float cannot be indexed like the array fields. `columns` is
    // used for the latter only, hence its default of 0.
    if constexpr (std::is_same_v<Field, float>) {
      return column(*rows, field);
    } else {
      return matrix(*rows, columns, field);
    }
  };
}

// Besides the atomic number, this is the highest charge of a run: the arrays by charge start at it
// and place charge q in column ZP - q.
int32_t ZP(const RunResult& result) { return result.inputs.projectile.Z; }

// Fractions by charge from ZP down to lowestCharge(ZP), as the columns of fractions.csv.
py::array_t<float> fractions(const RunResult& result) {
  // Both ends are counted: if lowestCharge(36) were 10, there would be 36 - 10 + 1 = 27 columns.
  const size_t charges = static_cast<size_t>(ZP(result) - lowestCharge(ZP(result)) + 1);
  return matrix(result.run.rows, charges, &ThicknessRow::fractions);
}

// The width column of fractions.csv.
py::array_t<float> widths(const RunResult& result) {
  py::array_t<float> array(static_cast<py::ssize_t>(result.run.rows.size()));
  for (size_t i = 0; i < result.run.rows.size(); ++i) {
    // Derived from the whole row by tableWidth and not stored as a field, which is why
    // rowsProperty cannot serve it.
    array.mutable_at(static_cast<py::ssize_t>(i)) = tableWidth(result.run.rows[i], ZP(result));
  }
  return array;
}

// Has its own loop because the helpers above make arrays of floats, and these counts stay
// integers.
py::array_t<int32_t> integratorSteps(const RunResult& result) {
  py::array_t<int32_t> steps(static_cast<py::ssize_t>(result.run.rows.size()));
  for (size_t i = 0; i < result.run.rows.size(); ++i) {
    steps.mutable_at(static_cast<py::ssize_t>(i)) = result.run.rows[i].integratorSteps;
  }
  return steps;
}

// Runs downwards in the same order as the columns of `fractions`, so charges[j] is the charge of
// fractions[:, j].
py::array_t<int32_t> charges(const RunResult& result) {
  py::array_t<int32_t> array(ZP(result) - lowestCharge(ZP(result)) + 1);
  auto out = array.mutable_unchecked<1>();
  for (int32_t q = ZP(result); q >= lowestCharge(ZP(result)); --q) out(ZP(result) - q) = q;
  return array;
}

py::tuple bestOf(const RunResult& result, const py::handle& charge) {
  const std::string accepted = "a charge state of the run, from " + std::to_string(lowestCharge(ZP(result))) + " to " +
                               std::to_string(ZP(result));
  // The accepted range is only put into words here; keywordWhole tests for a whole number.
  // bestThickness receives ZP and q, and a problem it reports is thrown as a KorvelFailure.
  const int32_t q = valueOrFailure(keywordWhole(charge, "best(q)", accepted));
  const ChargeMaximum maximum = valueOrFailure(bestThickness(result.run.rows, ZP(result), q, "best(q)"));
  return py::make_tuple(maximum.charge, maximum.thickness, maximum.fraction);
}

// Writes the tables and, for a completed run, summary.json into the folder (made if needed).
void writeFolder(const RunResult& result, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The folder's presence decides, not the error code, which is only there to keep
  // create_directories from throwing. A folder that already exists is accepted, while a plain file
  // of that name ends in the failure below.
  if (!std::filesystem::is_directory(folder)) {
    throw KorvelFailure{kExitFileError, folder.string() + ": the output folder cannot be made"};
  }
  std::optional<Problem> problem = writeRunTables(folder, ZP(result), result.inputs.layers.size() > 1, result.run.rows,
                                                result.run.refreshes);
  // The summary is written only after the tables succeeded, so a problem with them is the one
  // reported. A run without a summary leaves just the tables.
  if (!problem && result.run.summary)
    problem = writeWholeFile(folder / "summary.json", summaryJson(*result.run.summary));
  if (problem) throw KorvelFailure{kExitFileError, problem->message};
}

// Copies the names into strings of their own, which pybind11 converts to a Python list.
std::vector<std::string> names(const auto& texts) { return {texts.begin(), texts.end()}; }

// The request of the module's arguments, each checked by its keyword.
RunRequest runRequest(const std::optional<std::string>& casePath, const py::dict& keywords, const py::object& best,
                      const py::object& equilibriumTolerance, const py::object& progress) {
  RunRequest request{casePath, keywords, std::nullopt, kDefaultEquilibriumTolerance, progress};
  // Only its being a whole number is settled here. Whether it is a charge of the projectile is
  // tested by runCase and runScan, once the case is resolved.
  if (!best.is_none()) request.best = valueOrFailure(keywordWhole(best, "best=", "a charge state of the run"));
  // Refuses NaN, infinity and anything that is not a number; that it lies above 0 is tested later,
  // by checkTolerance.
  request.equilibriumTolerance =
      valueOrFailure(keywordReal(equilibriumTolerance, "equilibrium_tolerance=", "percentage points above 0"));
  // Tested up front, since an object that cannot be called would otherwise fail only after the
  // calculation has begun.
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw KorvelFailure{kExitInputError, problemAt(ProblemKind::kInvalidInput, "progress=", foundText(progress),
                                                   "None, or a callable that takes the thickness reached")
                                             .message};
  }
  return request;
}

}  // namespace

PYBIND11_MODULE(_korvel, m) {
  m.doc() = "The compiled calculations of korvel; use the package korvel.";
  // Only KorvelFailure is caught. Any other exception leaves the function again, which hands it to
  // pybind11's remaining translators; that is how a KeyboardInterrupt or an error of the progress
  // callable reaches Python as itself.
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const KorvelFailure& failure) {
      // Imported when an error is raised and not while this module is being set up, so the module
      // can load before the package has defined its classes.
      const py::object error = py::module_::import("korvel").attr(errorClass(failure.exitStatus));
      PyErr_SetObject(error.ptr(), py::str(failure.message).ptr());
    }
  });

  m.attr("version") = korvelVersion();
  m.attr("configuration_names") = names(kConfigurationColumns);
  m.attr("population_names") = names(kPopulationColumns);
  m.attr("entry_names") = names(kReferenceEntryNames);
  m.attr("entry_columns") = names(kReferenceEntryColumns);

  // The array properties build a new array at every access: changing one does not alter the run,
  // and code that reads one in a loop does better to keep it.
  py::class_<RunResult>(m, "RunResult", "One case's run: its inputs, rows and summary.")
      .def_property_readonly("exit_status", [](const RunResult& r) { return r.exitStatus; })
      .def_property_readonly("message", [](const RunResult& r) { return r.message; })
      .def_property_readonly("interrupted", [](const RunResult& r) { return r.run.interrupted; })
      .def_property_readonly("thickness", rowsProperty(&ThicknessRow::thickness))
      .def_property_readonly("energy", rowsProperty(&ThicknessRow::energy))
      .def_property_readonly("charges", &charges)
      .def_property_readonly("fractions", &fractions)
      .def_property_readonly("qmean_in", rowsProperty(&ThicknessRow::QmIn))
      .def_property_readonly("qmean_out", rowsProperty(&ThicknessRow::QmOut))
      .def_property_readonly("width", &widths)
      .def_property_readonly("stopping_power", rowsProperty(&ThicknessRow::stoppingPower))
      .def_property_readonly("configurations", rowsProperty(&ThicknessRow::configurations, kNamedTotal + 1))
      .def_property_readonly("populations", rowsProperty(&ThicknessRow::populations, kPopulationColumns.size()))
      .def_property_readonly("integrator_steps", &integratorSteps)
      .def_property_readonly("refresh_thickness", rowsProperty(&RefreshRow::thickness))
      .def_property_readonly("refresh_energy", rowsProperty(&RefreshRow::energy))
      .def_property_readonly("refresh_qmean", rowsProperty(&RefreshRow::meanCharge))
      .def_property_readonly("refresh_values", rowsProperty(&RefreshRow::reference, kReferenceEntries))
      .def_property_readonly("summary_json",
                             [](const RunResult& r) -> std::optional<std::string> {
                               // Becomes None in Python, the sign of a run without a summary.
                               if (!r.run.summary) return std::nullopt;
                               return summaryJson(*r.run.summary);
                             })
      .def("best", &bestOf, py::arg("charge"))
      .def("write", &writeFolder, py::arg("folder"));

  m.def(
      "run",
      [](const std::optional<std::string>& casePath, const py::dict& keywords, const py::object& best,
         const py::object& equilibriumTolerance, const py::object& progress) {
        // Called with the interpreter's lock held, which building the request needs; runCase
        // itself releases it for the calculation.
        return runCase(runRequest(casePath, keywords, best, equilibriumTolerance, progress));
      },
      py::arg("case"), py::arg("keywords"), py::arg("best"), py::arg("equilibrium_tolerance"), py::arg("progress"));

  m.def(
      "scan",
      [](const std::optional<std::string>& casePath, const py::dict& keywords, const py::dict& axes,
         const py::object& best, const py::object& equilibriumTolerance, const py::object& jobs,
         const py::object& progress) {
        // 0 stands for jobs=None and makes runScan use the machine's cores. A 0 given by the user
        // must therefore be told apart, which the next test does by looking at `jobs` again.
        const int32_t threads =
            jobs.is_none() ? 0 : valueOrFailure(keywordWhole(jobs, "jobs=", "a number of threads, 1 or more"));
        if (!jobs.is_none() && threads < 1) {
          throw KorvelFailure{kExitInputError, problemAt(ProblemKind::kInvalidInput, "jobs=", foundText(jobs),
                                                         "a number of threads, 1 or more")
                                                   .message};
        }
        ScanResult scan =
            runScan({runRequest(casePath, keywords, best, equilibriumTolerance, progress), axes, threads});
        py::list runs, statuses;
        for (size_t i = 0; i < scan.plan.points.size(); ++i) {
          // Moved to spare a copy of the rows; scan.runs is not read after this, as the table and
          // the JSON text are made from the plan and the points. A point that did not resolve
          // gives None, so that runs and statuses keep the same index.
          runs.append(scan.runs[i] ? py::cast(std::move(*scan.runs[i])) : py::none());
          statuses.append(scan.points[i].exitStatus);
        }
        return py::make_tuple(runs, statuses, scanTable(scan.plan, scan.points),
                              scanJsonText(scan.plan, scan.points));
      },
      py::arg("case"), py::arg("keywords"), py::arg("axes"), py::arg("best"), py::arg("equilibrium_tolerance"),
      py::arg("jobs"), py::arg("progress"));

  m.def(
      "write_whole",
      [](const std::filesystem::path& path, const std::string& text) {
        if (std::optional<Problem> problem = writeWholeFile(path, text))
          throw KorvelFailure{kExitFileError, problem->message};
      },
      py::arg("path"), py::arg("text"));

  addStoppingFunctions(m);
  addMaterialFunctions(m);

  m.def(
      "cross_sections",
      [](const py::dict& keywords) {
        const RefreshRow row = incidentCrossSections(keywords);
        py::array_t<float> values(kReferenceEntries);
        // mutable_at tests each index against the array's size, so if the two lengths ever
        // differed, a longer row would raise an error instead of writing past the end.
        for (size_t i = 0; i < row.reference.size(); ++i)
          values.mutable_at(static_cast<py::ssize_t>(i)) = row.reference[i];
        return py::make_tuple(values, row.energy, row.meanCharge);
      },
      py::arg("keywords"));
}

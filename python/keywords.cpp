/*
 * Converts Python values into case settings, each stored with the keyword it came from so that
 * messages can name it. keywordSettings walks the dict and passes each value to a dispatcher,
 * which picks the converter for the key; small readers underneath decide whether Python takes the
 * value for a real number, a whole number, a sequence or a path. A refused value comes back as a
 * Problem, and the first one ends the walk, so partly filled settings are not returned. The number
 * readers are also used for arguments outside a case, such as best= and jobs=. Since the code
 * works on Python objects, the interpreter's lock must be held.
 */
#include "python/keywords.h"

#include <cmath>
#include <limits>

#include "case/quantities.h"
#include "case/reference_entries.h"
#include "case/strings.h"

namespace py = pybind11;

namespace {

// True and False (Python's and numpy's), which are no numbers of a case.
bool isBool(const py::handle& value) {
  // Python's bool is a kind of int and would otherwise pass as 1 or 0; numpy's bool_ does not
  // derive from it and needs a test of its own.
  return py::isinstance<py::bool_>(value) || py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

bool isText(const py::handle& value) { return py::isinstance<py::str>(value); }

// A path given as text or os.PathLike.
bool isPath(const py::handle& value) { return isText(value) || py::hasattr(value, "__fspath__"); }

// The value as a double when Python can take it for a real number, else none.
std::optional<double> realOf(const py::handle& value) {
  // Having __float__ is no guarantee of success: an array of several items, or an int too large
  // for a double, has it and still raises. The catch below turns that into none.
  if (isBool(value) || isText(value) || !py::hasattr(value, "__float__")) return std::nullopt;
  try {
    return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
  } catch (py::error_already_set&) {
    return std::nullopt;
  }
}

// The value as a Python int when Python takes it for a whole number (operator.index), else none.
std::optional<py::int_> wholeOf(const py::handle& value) {
  // A float has no __index__, so 36.0 is not taken for the whole number 36, while numpy's integers
  // are accepted.
  if (isBool(value) || isText(value) || !py::hasattr(value, "__index__")) return std::nullopt;
  try {
    // The result is still a Python int of unlimited size; its range is left to the caller.
    return py::int_(py::module_::import("operator").attr("index")(value));
  } catch (py::error_already_set&) {
    return std::nullopt;
  }
}

// The items of a sequence of `count` items (a list, a tuple, an array), or none for anything else.
std::optional<py::sequence> itemsOf(const py::handle& value, Py_ssize_t count) {
  // A text is a sequence to Python as well, so "Kr" would count as two items without the first
  // test.
  if (isText(value) || !PySequence_Check(value.ptr())) return std::nullopt;
  const Py_ssize_t size = PySequence_Size(value.ptr());
  // An object without a length, such as a zero-dimensional array, gives -1 and leaves a Python
  // error set. It has to be cleared, or it would surface in a later, unrelated call; the -1 then
  // fails the comparison below.
  if (size < 0) PyErr_Clear();
  if (size != count) return std::nullopt;
  return py::reinterpret_borrow<py::sequence>(value);
}

// os.fspath returns a str unchanged and asks a path object for its text, so both kinds that isPath
// accepts end up alike.
std::string pathText(const py::handle& value) { return py::str(py::module_::import("os").attr("fspath")(value)); }

Problem wrong(const std::string& origin, const py::handle& value, const std::string& accepted) {
  return problemAt(ProblemKind::kInvalidInput, origin, foundText(value), accepted);
}

// The keyword's value as the element of a body: a symbol, or an atomic number.
std::optional<Problem> putBody(const py::handle& value, const std::string& origin, BodySettings& body) {
  if (isText(value)) {
    nameBody(value.cast<std::string>(), origin, body);
    return std::nullopt;
  }
  // keywordWhole tests for a whole number that fits 32 bits; the range from 1 to 92 serves here as
  // wording for its message.
  Outcome<int32_t> Z = keywordWhole(value, origin, "an element symbol (\"Kr\") or an atomic number from 1 to 92");
  if (const Problem* problem = std::get_if<Problem>(&Z)) return *problem;
  body.z = Given<int32_t>{std::get<int32_t>(Z), origin};
  return std::nullopt;
}

// target=: an atomic number, or an element, formula or material as the option --target takes it.
std::optional<Problem> putTarget(const py::handle& value, const std::string& origin, TargetSettings& target) {
  if (isText(value)) {
    putTargetName(Given<std::string>{value.cast<std::string>(), origin}, target);
    return std::nullopt;
  }
  // The target's settings are passed as BodySettings, so a number is stored in the target's own
  // `z`, just as for the projectile.
  return putBody(value, origin, target);
}

// A quantity keyword: a number in the key's own unit, or a text with its unit ("88 um", "1 bar").
std::optional<Problem> putQuantity(const py::handle& value, const std::string& origin, const QuantityKey& key,
                                   Setting<QuantityValue>& setting) {
  std::optional<QuantityValue> quantity;
  if (isText(value)) {
    quantity = readQuantity(value.cast<std::string>(), key);
  } else {
    // A bare number goes through float like the other number keywords, so a value beyond a float's
    // range is refused before the key's unit is applied.
    Outcome<float> number = keywordFloat(value, origin, acceptedQuantities(key));
    if (const Problem* problem = std::get_if<Problem>(&number)) return *problem;
    quantity = bareQuantity(static_cast<double>(std::get<float>(number)), key);
  }
  // Catches a text that could not be read as a quantity; the message lists the forms that the key
  // accepts.
  if (!quantity) return wrong(origin, value, acceptedQuantities(key));
  setting = Given<QuantityValue>{*quantity, origin};
  return std::nullopt;
}

std::optional<Problem> putFloat(const py::handle& value, const std::string& origin, const std::string& accepted,
                                Setting<float>& setting) {
  Outcome<float> number = keywordFloat(value, origin, accepted);
  if (const Problem* problem = std::get_if<Problem>(&number)) return *problem;
  // Written only once the value is accepted, so a refused one leaves the setting as it was.
  // Callers that read the setting afterwards rely on its being filled when no problem is returned.
  setting = Given<float>{std::get<float>(number), origin};
  return std::nullopt;
}

// A pair of a section given as {"first": …, "second": …} (its case-file keys) or as a sequence
// of two values; each value named by its key.
std::optional<Problem> putPair(const py::handle& value, const std::string& keyword, const char* first,
                               const char* second, const std::string& accepted, Setting<float>& a, Setting<float>& b) {
  const std::string wanted = std::string("{\"") + first + "\": …, \"" + second + "\": …} or a pair (" + first + ", " +
                             second + ") of " + accepted;
  if (py::isinstance<py::dict>(value)) {
    // Either key may be missing here: steps={"min": 0.1} sets the minimum and leaves the maximum
    // unset. The sequence form needs both values.
    for (const auto& [key, item] : value.cast<py::dict>()) {
      // A key that is not text becomes "", which matches neither name, and is refused below.
      const std::string name = isText(key) ? key.cast<std::string>() : "";
      // The key is shown by its repr, so a bad minimum step is reported at steps['min'].
      const std::string origin = keyword + "[" + foundText(key) + "]";
      if (name != first && name != second) return wrong(origin, key, wanted);
      if (auto problem = putFloat(item, origin, accepted, name == first ? a : b)) return problem;
    }
    return std::nullopt;
  }
  const std::optional<py::sequence> pair = itemsOf(value, 2);
  if (!pair) return wrong(keyword + "=", value, wanted);
  if (auto problem = putFloat((*pair)[0], keyword + "[0]", accepted, a)) return problem;
  return putFloat((*pair)[1], keyword + "[1]", accepted, b);
}

// stopping=: "builtin" (the default) or "off", the path of a table (a table named "off" as a
// Path), or the two points [[E1, S1], [E2, S2]].
std::optional<Problem> putStopping(const py::handle& value, CaseSettings& settings) {
  const std::string accepted = "\"builtin\", \"off\", the path of a stopping-power table, or two points "
                               "[[E1, S1], [E2, S2]] (MeV/u, MeV/(mg/cm²))";
  // These two words have to be matched before the path test, since a text counts as a path:
  // "table.csv" passes on to it, "off" must not.
  if (isText(value) && (value.cast<std::string>() == "builtin" || value.cast<std::string>() == "off")) {
    settings.stoppingModel = Given<std::string>{value.cast<std::string>(), "stopping="};
    return std::nullopt;
  }
  if (isPath(value)) {
    // Only the path is noted; the table is not opened here.
    settings.stoppingTable = Given<std::string>{pathText(value), "stopping="};
    return std::nullopt;
  }
  const std::optional<py::sequence> given = itemsOf(value, 2);
  if (!given) return wrong("stopping=", value, accepted);
  // Filled point by point and stored after the loop, so a bad second point leaves stoppingPoints
  // untouched. For [[1, 20], [10, 5]], points[0] becomes {1, 20} and points[1] becomes {10, 5}.
  std::array<StoppingPoint, 2> points{};
  for (size_t i = 0; i < 2; ++i) {
    // Held as an object, because an array makes a new one for each row it is asked for, and the
    // checks below need it alive.
    const py::object point = (*given)[i];
    // Grows with the depth: the energy of the second point is reported as stopping[1][0].
    const std::string origin = "stopping[" + std::to_string(i) + "]";
    const std::optional<py::sequence> pair = itemsOf(point, 2);
    if (!pair) return wrong(origin, point, "a point [E, S] of energy (MeV/u) and stopping power (MeV/(mg/cm²))");
    Outcome<float> energy = keywordFloat((*pair)[0], origin + "[0]", "an energy in MeV/u");
    Outcome<float> power = keywordFloat((*pair)[1], origin + "[1]", "a stopping power in MeV/(mg/cm²)");
    if (const Problem* problem = std::get_if<Problem>(&energy)) return *problem;
    if (const Problem* problem = std::get_if<Problem>(&power)) return *problem;
    points[i] = {std::get<float>(energy), std::get<float>(power)};
  }
  settings.stoppingPoints = Given<std::array<StoppingPoint, 2>>{points, "stopping="};
  return std::nullopt;
}

// cross_sections=: scale factors by the entry names of the input review.
std::optional<Problem> putFactors(const py::handle& value, CaseSettings& settings) {
  if (!py::isinstance<py::dict>(value)) {
    return wrong("cross_sections=", value, "a dict of scale factors by entry name, such as {\"1s Ionization\": 1.2}");
  }
  for (const auto& [key, factor] : value.cast<py::dict>()) {
    const std::string origin = "cross_sections[" + foundText(key) + "]";
    // A key that is not text is treated like an unknown name. A known one gives the index of its
    // factor in settings.factors; entries that the dict leaves out stay unset.
    const std::optional<int> entry = isText(key) ? referenceEntryNamed(key.cast<std::string>()) : std::nullopt;
    if (!entry) {
      return wrong(origin, key, "one of the 38 entry names of the input review, such as \"1s Ionization\"");
    }
    if (auto problem = putFloat(factor, origin, "a scale factor, a number of 0 or more",
                                settings.factors[static_cast<size_t>(*entry)])) {
      return problem;
    }
  }
  return std::nullopt;
}

// Picks the converter by the keyword's name and gives it the setting to fill. A name that matches
// none of the branches falls through to the problem at the end, so a new keyword needs its branch
// above that.
std::optional<Problem> putKeyword(const std::string& name, const py::handle& value, CaseSettings& settings) {
  const std::string origin = name + "=";
  if (name == "projectile") return putBody(value, origin, settings.projectile);
  if (name == "target") return putTarget(value, origin, settings.target);
  if (name == "charge") {
    Outcome<int32_t> charge = keywordWhole(value, origin, "the incident charge, a whole number");
    if (const Problem* problem = std::get_if<Problem>(&charge)) return *problem;
    settings.charge = Given<int32_t>{std::get<int32_t>(charge), origin};
    return std::nullopt;
  }
  if (name == "energy") return putFloat(value, origin, "the incident energy in MeV/u", settings.energy);
  if (name == "mass") return putFloat(value, origin, "the projectile's mass in u", settings.projectile.mass);
  if (name == "thickness") return putQuantity(value, origin, kThicknessKey, settings.target.thickness);
  if (name == "density") return putFloat(value, origin, "the target density in g/cm³", settings.target.density);
  if (name == "pressure") {
    // Read into a temporary, since the target keeps its pressure as a plain double and putQuantity
    // fills a QuantityValue. Reading through the arrow is valid because putQuantity has filled it
    // whenever it returns no problem.
    Setting<QuantityValue> pressure;
    if (auto problem = putQuantity(value, origin, kPressureKey, pressure)) return problem;
    settings.target.pressure = Given<double>{pressure->value.value, origin};
    return std::nullopt;
  }
  if (name == "temperature") {
    // Also read into a temporary: the value must fit a float like the other numbers and is then
    // widened to the double that the target keeps.
    Setting<float> temperature;
    if (auto problem = putFloat(value, origin, "the gas's temperature in K", temperature)) return problem;
    settings.target.temperature = Given<double>{static_cast<double>(temperature->value), origin};
    return std::nullopt;
  }
  if (name == "target_mass") return putFloat(value, origin, "the target's mass in u", settings.target.mass);
  if (name == "steps") {
    // The order of the names decides how a sequence is read: steps=(0.1, 5) sets minStep to 0.1
    // and maxStep to 5.
    return putPair(value, "steps", "min", "max", "steps in µg/cm²", settings.minStep, settings.maxStep);
  }
  if (name == "tolerance") {
    return putPair(value, "tolerance", "relative", "absolute", "tolerances", settings.relative, settings.absolute);
  }
  if (name == "stopping") return putStopping(value, settings);
  if (name == "cross_sections") return putFactors(value, settings);
  return problemAt(ProblemKind::kInvalidInput, origin, "a keyword that a case does not have",
                   "the keys of a case file as keywords");
}

}  // namespace

std::string foundText(const py::handle& value) {
  // The repr keeps the type visible: the text '36' appears in quotes, the number 36 without.
  std::string text = py::repr(value);
  constexpr size_t kLongest = 60;
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "…";
  return text;
}

Outcome<double> keywordReal(const py::handle& value, const std::string& origin, const std::string& accepted) {
  const std::optional<double> real = realOf(value);
  // NaN and infinity are real numbers to realOf, so they have to be refused here.
  if (!real || !std::isfinite(*real)) return wrong(origin, value, accepted + ", a finite number");
  return *real;
}

Outcome<float> keywordFloat(const py::handle& value, const std::string& origin, const std::string& accepted) {
  const std::optional<double> real = realOf(value);
  // A double can be finite and still too large: 1e300 passes realOf, but no float holds it, and it
  // is refused.
  const std::optional<float> held = real ? finiteFloat(*real) : std::nullopt;
  if (!held) return wrong(origin, value, accepted + ", a finite number");
  return *held;
}

Outcome<int32_t> keywordWhole(const py::handle& value, const std::string& origin, const std::string& accepted) {
  if (const std::optional<py::int_> whole = wholeOf(value)) {
    const py::int_ lowest(std::numeric_limits<int32_t>::min()), highest(std::numeric_limits<int32_t>::max());
    // Compared as Python ints, because the value may exceed every C++ integer type. 2147483648
    // fails the upper test and gets the ordinary message, where casting it first would throw.
    if (whole->attr("__ge__")(lowest).cast<bool>() && whole->attr("__le__")(highest).cast<bool>()) {
      return whole->cast<int32_t>();
    }
  }
  return wrong(origin, value, accepted);
}

Outcome<std::string> axisText(const py::handle& value, const std::string& origin) {
  if (isText(value)) return value.cast<std::string>();
  // The dtype "object" keeps items as they are; without it numpy would turn [36, "Kr"] into texts
  // only. ravel flattens nested lists and makes a zero-dimensional array one item. A plain number
  // is wrapped in a tuple to take the same path.
  const py::list values = py::isinstance<py::sequence>(value) || py::hasattr(value, "__array__")
                              ? py::list(py::module_::import("numpy").attr("asarray")(value, "object").attr("ravel")())
                              : py::list(py::make_tuple(value));
  std::string text;
  for (const py::handle item : values) {
    std::string part;
    if (isText(item)) {
      part = item.cast<std::string>();
    } else if (const std::optional<py::int_> whole = wholeOf(item)) {
      part = std::string(py::str(static_cast<const py::handle&>(*whole)));
    } else if (const std::optional<double> real = realOf(item)) {
      part = shortestText(*real);
    } else {
      return wrong(origin, item, "values of the axis: numbers, or element symbols for target=");
    }
    // Both characters have a meaning in the text of an axis, so an item such as "10:100:10" would
    // become several points instead of one.
    if (part.find_first_of(",:") != std::string::npos) {
      return wrong(origin, item, "one value per item of the list");
    }
    // The items [10, 20.5] give "10" and then "10,20.5", the form in which a text would have been
    // passed in.
    text += (text.empty() ? "" : ",") + part;
  }
  if (text.empty()) return wrong(origin, value, "at least one value");
  return text;
}

Outcome<CaseSettings> keywordSettings(const py::dict& keywords) {
  CaseSettings settings;
  for (const auto& [key, value] : keywords) {
    // Values are judged one at a time, in the dict's order; whether they fit together is not
    // tested here.
    if (auto problem = putKeyword(key.cast<std::string>(), value, settings)) return *problem;
  }
  return settings;
}

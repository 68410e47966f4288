/*
 * Assembles a complete TOML case as one string and does no input or output itself; `initCommand`
 * prints the result or hands it to `createFile`. Fixed text supplies the section headers and the
 * long remarks, while `keyLine` lays out the keys that carry a comment beside them. Values taken
 * from the element table and the kDefault constants pass through `number`, so the template follows
 * those sources when they change. The ranges, units and example values in the text are typed by
 * hand and have to be kept in step separately.
 */
#include "cli/case_template.h"

#include "case/case.h"
#include "case/elements.h"
#include "case/reference_entries.h"
#include "case/strings.h"

namespace {

// Counted in characters before the '#', so the comment sign is the 33rd character of a line whose
// assignment is shorter than this.
constexpr size_t kCommentColumn = 32;

// A TOML number with the shortest digits of the float, written as a float ("1000.0").
std::string number(float value) {
  std::string text = shortestText(value);
  // TOML reads digits without a point or exponent as an integer, so 26 gives "26" and becomes
  // "26.0", while "0.1" and "1e-07" are floats already and stay as they are.
  if (text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

// Narrowing first keeps the digits short: a float 0.1 widened to double would otherwise print as
// 0.10000000149011612. The cast also selects the float overload; without it this function would
// call itself forever.
std::string number(double value) { return number(static_cast<float>(value)); }

// A key line with its comment in the comment column.
std::string keyLine(const std::string& assignment, const std::string& comment) {
  // The sizes are unsigned, so the comparison must come before the subtraction, which would
  // otherwise wrap to a huge padding. "charge = 26" has 11 characters and gets 21 blanks; an
  // assignment of 32 or more gets a single blank, and its comment starts further right.
  const size_t padding = assignment.size() < kCommentColumn ? kCommentColumn - assignment.size() : 1;
  return assignment + std::string(padding, ' ') + "# " + comment + "\n";
}

// One line per entry of `kReferenceEntryNames`, in the order of that array. The quotes make each
// name a TOML quoted key, which may hold characters that a bare key may not; nothing is escaped,
// so a name must contain no quote or backslash. The count of 38 in the template's remark is fixed
// text and doesn't follow the array.
std::string crossSectionLines() {
  std::string lines;
  for (const char* name : kReferenceEntryNames) {
    lines += std::string("\"") + name + "\" = 1.0\n";
  }
  return lines;
}

}  // namespace

std::string caseTemplate() {
  // Both lookups are dereferenced unchecked, as are carbon's standard weight and density below:
  // the element table must keep Kr and C, and carbon must keep both values.
  const Element& krypton = *elementBySymbol("Kr");
  const Element& carbon = *elementBySymbol("C");
  // Order matters here, since a TOML key belongs to the last header above it. The [scan] header
  // and its keys stay commented out because `korvel run` refuses a case with that section; their
  // "# " is part of the assignment given to `keyLine`, so it counts towards the comment column.
  return "# A case of korvel: one ion beam through one target foil. Run it with\n"
         "#   korvel run THIS_FILE.toml\n"
         "# Every key can also be given as an option of `korvel run`, which then wins over the file.\n"
         "# Keys whose comment says \"default\" may be left out; they then take the value shown.\n"
         "\n"
         "[projectile]\n" +
         keyLine("element = \"Kr\"", "element symbol; or give the atomic number instead: z = 36") +
         keyLine("charge = 26", "incident charge state; at most 28 electrons: charge >= z - 28") +
         keyLine("mass = " + number(krypton.isotopeMass), "u, 1 to 300; default: the mass of the most abundant isotope") +
         keyLine("energy = 20.0", "incident energy in MeV/u, 0.01 to 1e5") +
         "\n"
         "[target]\n" +
         keyLine("element = \"C\"", "element symbol; or z = 6") +
         keyLine("mass = " + number(*carbon.standardAtomicWeight), "u, 1 to 300; default: the standard atomic weight") +
         keyLine("density = " + number(*carbon.density),
                 "g/cm³, 1e-10 to 30; default: the usual solid density (here graphite); required for gases") +
         keyLine("thickness = 5.0", "mg/cm², at most 1e4; the run goes from 0 to this thickness") +
         "# Instead of element: formula = \"C10H8O4\", mass_fractions = {Co = 0.425, Cr = 0.2, ...} or\n"
         "# material = \"mylar\" (korvel materials lists them). A gas takes pressure = \"20 mbar\" (and\n"
         "# temperature = 293.15, K) in place of the density. The thickness may carry its unit:\n"
         "# \"20000 ug/cm2\", \"88 um\". A stack: [[layer]] entries in place of [target], each with\n"
         "# these keys, crossed in order.\n"
         "\n"
         "[steps]\n" +
         keyLine("min = " + number(kDefaultMinStep), "smallest thickness step in µg/cm², at most max and the thickness; default") +
         keyLine("max = " + number(kDefaultMaxStep), "largest thickness step in µg/cm²; default") +
         "\n"
         "[tolerance]\n" +
         keyLine("relative = " + number(kDefaultRelative), "erel, 1.2e-7 to 1e-3; default") +
         keyLine("absolute = " + number(kDefaultAbsolute),
                 "erabs, 0 to 1e-3; the populations P are kept to erel * max(P, erabs); default") +
         "\n"
         "# The energy loss in the target, by default from the built-in stopping model (electronic and\n"
         "# nuclear stopping of the ion in the target element; see README, \"Stopping powers\").\n"
         "[stopping]\n" +
         keyLine("model = \"builtin\"", "\"builtin\", or \"off\" to keep the incident energy; default") +
         keyLine("charge = \"pierce-blann\"",
                 "the ion's charge in the model's Bethe branch: \"pierce-blann\", \"hubert\" or \"bare\"; default") +
         "# Your own stopping powers replace the model (then leave out model and charge): either two\n"
         "# points of a straight stopping line, [energy MeV/u, stopping power MeV/(mg/cm²)] (best one\n"
         "# above the incident energy and one below the final one):\n"
         "# points = [[15.0, 31.0], [25.0, 21.5]]\n"
         "# or a table file (relative to this file) with two columns, energy in MeV/u and stopping\n"
         "# power in MeV/(mg/cm²), one row per line, energies rising; '#' starts a comment line:\n"
         "# table = \"stopping.dat\"\n"
         "\n"
         "# Scale factors of the 38 reference cross sections, by the names of the input review (letter\n"
         "# case does not matter); 1 keeps the computed cross section. Default: all 1.\n"
         "[cross_sections]\n" +
         crossSectionLines() +
         "\n"
         "[output]\n" +
         keyLine("classic = false", "also write the six classic result files (KOR06.PRN ...) here; default") +
         keyLine("full_report = true", "the classic files' full title page, or reduced printing (false); default") +
         "\n"
         "# The axes of `korvel scan`, which runs every combination of their values; `korvel run`\n"
         "# refuses a case with [scan]. Each axis is a list or a range \"start:stop:step\" (charges\n"
         "# \"start:stop\"); an option of `korvel scan` replaces the axis of the file:\n"
         "# [scan]\n" +
         keyLine("# energy = [10.0, 20.0, 50.0]", "MeV/u; or \"10:100:10\"") +
         keyLine("# target = [\"C\", \"Al\", \"Au\"]", "symbols or atomic numbers") +
         keyLine("# charge = \"24:28\"", "incident charges") +
         keyLine("# thickness = [0.1, 0.5, 1.0]", "mg/cm²");
}

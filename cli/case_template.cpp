#include "cli/case_template.h"

#include "cli/case.h"
#include "cli/elements.h"
#include "cli/reference_entries.h"
#include "cli/strings.h"

namespace {

std::string number(double value) { return shortestText(static_cast<float>(value)); }

std::string crossSectionLines() {
  std::string lines;
  for (const char* name : kReferenceEntryNames) {
    lines += std::string("\"") + name + "\" = 1.0\n";
  }
  return lines;
}

}  // namespace

std::string caseTemplate() {
  const Element& krypton = *elementBySymbol("Kr");
  const Element& carbon = *elementBySymbol("C");
  return "# A case of korvel: one ion beam through one target foil. Run it with\n"
         "#   korvel run THIS_FILE.toml\n"
         "# Every key can also be given as an option of `korvel run`, which then wins over the file.\n"
         "# Keys whose comment says \"default\" may be left out; they then take the value shown.\n"
         "\n"
         "[projectile]\n"
         "element = \"Kr\"      # element symbol; or give the atomic number instead: z = 36\n"
         "charge = 26         # incident charge state; at most 28 electrons: charge >= z - 28\n"
         "mass = " + number(krypton.isotopeMass) + "      # u; default: the mass of the most abundant isotope\n"
         "energy = 20.0       # incident energy in MeV/u, at least 0.01\n"
         "\n"
         "[target]\n"
         "element = \"C\"       # element symbol; or z = 6\n"
         "mass = " + number(*carbon.standardAtomicWeight) + "        # u; default: the standard atomic weight\n"
         "density = " + number(*carbon.density) +
         "       # g/cm³; default: the usual solid density (here graphite); required for gases\n"
         "thickness = 5.0     # mg/cm²; the run goes from 0 to this thickness\n"
         "\n"
         "[steps]\n"
         "min = " + shortestText(kDefaultMinStep) + "           # smallest thickness step in µg/cm²; default\n"
         "max = " + shortestText(kDefaultMaxStep) + "          # largest thickness step in µg/cm²; default\n"
         "\n"
         "[tolerance]\n"
         "relative = " + shortestText(kDefaultRelative) + "   # erel; default\n"
         "absolute = " + shortestText(kDefaultAbsolute) +
         "    # erabs; the populations P are kept to erel * max(P, erabs); default\n"
         "\n"
         "# The energy loss in the target. Without [stopping] the energy stays the incident one.\n"
         "# Either two points of a straight stopping line, [energy MeV/u, stopping power MeV/(mg/cm²)]\n"
         "# (best one above the incident energy and one below the final one):\n"
         "# [stopping]\n"
         "# points = [[15.0, 31.0], [25.0, 21.5]]\n"
         "# or a table file (relative to this file) with two columns, energy in MeV/u and stopping\n"
         "# power in MeV/(mg/cm²), one row per line, energies rising; '#' starts a comment line:\n"
         "# [stopping]\n"
         "# table = \"stopping.dat\"\n"
         "\n"
         "# Scale factors of the 38 reference cross sections, by the names of the input review (letter\n"
         "# case does not matter); 1 keeps the computed cross section. Default: all 1.\n"
         "[cross_sections]\n" +
         crossSectionLines() +
         "\n"
         "[output]\n"
         "classic = false     # also write the six classic result files (KOR06.PRN ...) to the output folder; default\n"
         "full_report = true  # the classic files' full title page (true) or reduced printing (false); default\n";
}

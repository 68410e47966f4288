/*
 * Keeps a fixed table of target materials and answers questions about it: lookup by name or alias,
 * composition, density and a printable listing. The table is built once, on first use, and lookups
 * return pointers into it. A solid or liquid has its density in its row, while a gas's is worked
 * out on each request from the composition of its formula, so density depends on composition for
 * gases. The listing goes through the same density path at fixed standard conditions.
 */
#include "case/materials.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "case/quantities.h"
#include "case/strings.h"

// Sources:
// - NIST: the compositions and densities of the material tables of NIST's stopping-power and
//   range databases for electrons, protons and helium ions (after ICRU Report 37 and 49), by
//   the material's name there;
// - stoichiometry: the compound's formula, with the density of the CRC Handbook of Chemistry and
//   Physics for the usual solid form, or the typical density of the foils and membranes made of
//   it where that differs from the crystal's (silicon nitride, diamond-like carbon, resins);
// - gases: the molecule's formula (a mixture's mean molecule from its volume fractions); the
//   density follows from the pressure and temperature by the ideal-gas law.
namespace {

// Row order matters twice: the listing prints in this order, and a lookup takes the first match,
// so a name or alias repeated in a later row would never be reached. Each row has either a formula
// or mass fractions.
std::vector<Material> table() {
  const auto solid = [](const char* name, const char* aliases, const char* formula, double density,
                        const char* source) {
    return Material{name, aliases, formula, {}, density, Phase::kSolid, source};
  };
  // The 0.0 is never used as a density, because materialDensity computes a gas's. That needs a
  // formula: mass fractions give no formula mass.
  const auto gas = [](const char* name, const char* aliases, const char* formula, const char* source) {
    return Material{name, aliases, formula, {}, 0.0, Phase::kGas, source};
  };
  // In a gas mixture each count is the volume fraction times the atoms per molecule, summed over
  // the molecules. For air, N is 2 × 0.78084 = 1.56168 and O is 2 × 0.20946 + 2 × 0.00036 =
  // 0.41964. The mass fractions of havar add up to 1.000; edited fractions have to stay within
  // kMassFractionTolerance of 1.
  return {
      solid("amorphous-carbon", "carbon-amorphous", "C", 2.0, "NIST: Carbon, Amorphous"),
      solid("graphite", "", "C", 1.7, "NIST: Graphite"),
      solid("dlc", "diamond-like-carbon", "C", 2.2,
            "pure carbon; typical density of diamond-like stripper foils"),
      solid("diamond", "", "C", 3.515, "stoichiometry; CRC Handbook density"),
      solid("polyethylene", "pe, CH2", "CH2", 0.94, "NIST: Polyethylene"),
      solid("polypropylene", "pp", "C3H6", 0.90, "NIST: Polypropylene"),
      solid("polystyrene", "ps", "C8H8", 1.06, "NIST: Polystyrene"),
      solid("mylar", "pet, polyethylene-terephthalate", "C10H8O4", 1.40, "NIST: Mylar"),
      solid("kapton", "polyimide", "C22H10N2O5", 1.42, "NIST: Kapton Polyimide Film"),
      solid("pmma", "lucite, perspex", "C5H8O2", 1.19, "NIST: Polymethyl Methacralate (Lucite, Perspex)"),
      solid("polycarbonate", "makrolon", "C16H14O3", 1.20, "NIST: Polycarbonate"),
      solid("formvar", "polyvinyl-formal", "C8H14O2", 1.23, "repeat unit; typical density of the resin"),
      Material{"havar",
               "",
               "",
               {{"Co", 0.425, ""}, {"Cr", 0.200, ""}, {"Ni", 0.130, ""}, {"Fe", 0.175, ""}, {"W", 0.028, ""},
                {"Mo", 0.024, ""}, {"Mn", 0.016, ""}, {"C", 0.002, ""}},
               8.3,
               Phase::kSolid,
               "nominal composition of the alloy UNS R30004 (iron the balance)"},
      solid("beryllium", "", "Be", 1.848, "NIST: Beryllium"),
      solid("lithium-fluoride", "lif", "LiF", 2.635, "NIST: Lithium Fluoride"),
      solid("alumina", "aluminium-oxide, aluminum-oxide, Al2O3", "Al2O3", 3.97, "NIST: Aluminum Oxide"),
      solid("silica", "silicon-dioxide, SiO2", "SiO2", 2.32, "NIST: Silicon Dioxide"),
      solid("silicon-nitride", "Si3N4", "Si3N4", 3.17, "stoichiometry; density of deposited (LPCVD) membranes"),
      solid("silicon-carbide", "SiC", "SiC", 3.21, "stoichiometry; CRC Handbook density (alpha SiC)"),
      solid("caesium-iodide", "cesium-iodide, csi", "CsI", 4.51, "NIST: Cesium Iodide"),
      solid("lithium", "", "Li", 0.534, "NIST: Lithium"),
      Material{"water", "H2O", "H2O", {}, 1.0, Phase::kLiquid, "NIST: Water, Liquid"},
      gas("hydrogen", "H2", "H2", "ideal gas of its molecules"),
      gas("helium", "", "He", "ideal gas of its atoms"),
      gas("nitrogen", "N2", "N2", "ideal gas of its molecules"),
      gas("oxygen", "O2", "O2", "ideal gas of its molecules"),
      gas("neon", "", "Ne", "ideal gas of its atoms"),
      gas("argon", "", "Ar", "ideal gas of its atoms"),
      gas("krypton", "", "Kr", "ideal gas of its atoms"),
      gas("xenon", "", "Xe", "ideal gas of its atoms"),
      // Dry air by volume: N2 78.084 %, O2 20.946 %, Ar 0.934 %, CO2 0.036 %, the composition
      // of NIST's "Air, Dry (near sea level)" per mean molecule.
      gas("air", "", "N1.56168O0.41964Ar0.00934C0.00036", "NIST: Air, Dry (near sea level), per mean molecule"),
      gas("methane", "CH4", "CH4", "ideal gas of its molecules"),
      gas("carbon-dioxide", "CO2", "CO2", "ideal gas of its molecules"),
      gas("tetrafluoromethane", "CF4", "CF4", "ideal gas of its molecules"),
      gas("isobutane", "C4H10", "C4H10", "ideal gas of its molecules"),
      gas("p10", "", "Ar0.9C0.1H0.4", "90 % argon and 10 % methane by volume, per mean molecule"),
  };
}

bool named(const Material& material, std::string_view name) {
  const auto sameName = [name](std::string_view other) { return equalIgnoringCase(other, name); };
  const std::vector<std::string_view> aliases = materialAliases(material);
  return sameName(material.name) || std::any_of(aliases.begin(), aliases.end(), sameName);
}

}  // namespace

const std::vector<Material>& materials() {
  // A function-local static is initialized on the first call, once even with several threads.
  // Nothing changes the vector afterwards, so pointers to its elements stay valid until the
  // program's static objects are destroyed.
  static const std::vector<Material> kMaterials = table();
  return kMaterials;
}

// The views share the characters of material.aliases instead of copying them, so they are valid
// only as long as that string is. An empty alias text gives an empty vector.
std::vector<std::string_view> materialAliases(const Material& material) {
  std::vector<std::string_view> aliases;
  // Each pass takes off one alias. "pe, CH2" has its separator at 2, so "pe" is stored and the
  // rest starts at 4; the next pass finds no separator and stores "CH2" whole.
  for (std::string_view rest = material.aliases; !rest.empty();) {
    const size_t comma = rest.find(", ");
    aliases.push_back(rest.substr(0, comma));
    // Without the npos test, npos + 2 would wrap round to 1, and "CH2" would be followed by the
    // false aliases "H2" and "2".
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
  }
  return aliases;
}

double listedDensity(const Material& material) {
  return materialDensity(material, kStandardAtmosphere, kRoomTemperature);
}

const Material* materialNamed(std::string_view name) {
  for (const Material& material : materials()) {
    if (named(material, name)) return &material;
  }
  return nullptr;
}

// The formula wins where it is not empty. std::get throws std::bad_variant_access if the entry
// yields a Problem, so a bad row shows up as an exception, not as a message to the user.
Composition materialComposition(const Material& material) {
  Outcome<Composition> composition = *material.formula != '\0'
                                         ? formulaComposition(material.formula, material.name)
                                         : massFractionComposition(material.massFractions, material.name);
  // The table's entries are valid compositions; a test reads every one of them.
  return std::get<Composition>(std::move(composition));
}

double materialDensity(const Material& material, double p, double T) {
  if (material.phase != Phase::kGas) return material.density;
  // The mean molecule of p10, for example, weighs 0.9 × 39.95 + 0.1 × 12.011 + 0.4 × 1.008 = 37.56
  // u.
  return idealGasDensity(p, *materialComposition(material).formulaMass, T);
}

// Four significant digits: "1.4", "0.001165".
std::string densityText(double density) {
  // Four significant digits with sign, point and exponent take far fewer than 32 characters, so
  // the error code of to_chars needs no check.
  std::array<char, 32> buffer{};
  // The general format drops trailing zeros and turns to an exponent below 0.0001: hydrogen at 1
  // atm and 20 °C prints as 8.381e-05.
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), density, std::chars_format::general, 4);
  return std::string(buffer.data(), end.ptr);
}

std::string materialsListing() {
  std::string text = "name                 formula                            density g/cm3  phase   other names; source\n";
  // Taking the larger of size + 1 and width keeps resize from cutting a long field, such as
  // havar's element list, and leaves at least one blank after it. The widths passed below have to
  // match the header line.
  const auto column = [](std::string field, size_t width) {
    field.resize(std::max(field.size() + 1, width), ' ');
    return field;
  };
  for (const Material& material : materials()) {
    std::string formula = material.formula;
    for (const MassFraction& fraction : material.massFractions) {
      formula += (formula.empty() ? "" : " ") + std::string(fraction.symbol) + " " + shortestText(fraction.fraction);
    }
    // material.formula is tested because the local copy has been filled from the mass fractions by
    // now.
    if (formula.empty() || *material.formula == '\0') formula += " (by mass)";
    const std::string others = *material.aliases != '\0' ? std::string(material.aliases) + "; " : "";
    text += column(material.name, 21) + column(formula, 35) + column(densityText(listedDensity(material)), 15) +
            column(phaseName(material.phase), 8) + others + material.source + "\n";
  }
  text += "Gas densities at 1 atm and 20 °C; a gas target takes its pressure (and temperature).\n";
  return text;
}

const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::kSolid: return "solid";
    case Phase::kLiquid: return "liquid";
    case Phase::kGas: return "gas";
  }
  return "";
}

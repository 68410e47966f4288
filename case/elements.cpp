#include "case/elements.h"

#include <algorithm>
#include <array>

#include "case/strings.h"

// Sources of the figures:
// - standard atomic weights: the abridged standard atomic weights of IUPAC's Commission on
//   Isotopic Abundances and Atomic Weights (2021), five significant figures; for the elements
//   whose weight is an interval (H, Li, B, C, N, O, Mg, Si, S, Cl, Ar, Br, Tl) the abridged value
//   stands for it; Tc, Pm, Po, At, Rn, Fr, Ra and Ac have none;
// - isotope masses: the Atomic Mass Evaluation AME2020, to 0.1 µu; the isotope is the most
//   abundant one of the IUPAC isotopic compositions or, for an element without a stable
//   isotope, the one of its conventional mass number ([98] for Tc, [209] for Po …);
// - densities: room-temperature densities of the CRC Handbook of Chemistry and Physics; where
//   the handbooks differ in the last digit, the crystal density from the lattice constants
//   (Al 2.699 and Au 19.32 as in the stopping-power material tables, U 19.05 of alpha uranium).
//   Bromine and mercury are liquid at room temperature: a target of them is a condensed layer,
//   so their liquid densities are given (3.103 at 20 °C, 13.53 at 25 °C). Gallium and caesium,
//   which melt just above room temperature, have their solid densities.
namespace {

constexpr std::optional<double> kNone = std::nullopt;

constexpr std::array<Element, kHeaviestElement> kElements{{
    // Z, symbol, name, standard atomic weight (u), isotope mass number and mass (u), density (g/cm³), its form
    {1, "H", "Hydrogen", 1.0080, 1, 1.00782503, kNone, ""},
    {2, "He", "Helium", 4.0026, 4, 4.00260325, kNone, ""},
    {3, "Li", "Lithium", 6.94, 7, 7.01600344, 0.534, ""},
    {4, "Be", "Beryllium", 9.0122, 9, 9.0121831, 1.848, ""},
    {5, "B", "Boron", 10.81, 11, 11.0093054, 2.34, "beta-rhombohedral"},
    {6, "C", "Carbon", 12.011, 12, 12.0, 2.26, "graphite"},
    {7, "N", "Nitrogen", 14.007, 14, 14.0030740, kNone, ""},
    {8, "O", "Oxygen", 15.999, 16, 15.9949146, kNone, ""},
    {9, "F", "Fluorine", 18.998, 19, 18.9984032, kNone, ""},
    {10, "Ne", "Neon", 20.180, 20, 19.9924402, kNone, ""},
    {11, "Na", "Sodium", 22.990, 23, 22.9897693, 0.971, ""},
    {12, "Mg", "Magnesium", 24.305, 24, 23.9850417, 1.738, ""},
    {13, "Al", "Aluminium", 26.982, 27, 26.9815384, 2.699, ""},
    {14, "Si", "Silicon", 28.085, 28, 27.9769265, 2.329, ""},
    {15, "P", "Phosphorus", 30.974, 31, 30.9737620, 1.823, "white phosphorus"},
    {16, "S", "Sulfur", 32.06, 32, 31.9720712, 2.07, "alpha (rhombic) sulfur"},
    {17, "Cl", "Chlorine", 35.45, 35, 34.9688527, kNone, ""},
    {18, "Ar", "Argon", 39.95, 40, 39.9623831, kNone, ""},
    {19, "K", "Potassium", 39.098, 39, 38.9637065, 0.862, ""},
    {20, "Ca", "Calcium", 40.078, 40, 39.9625909, 1.54, ""},
    {21, "Sc", "Scandium", 44.956, 45, 44.9559083, 2.989, ""},
    {22, "Ti", "Titanium", 47.867, 48, 47.9479420, 4.506, ""},
    {23, "V", "Vanadium", 50.942, 51, 50.9439570, 6.11, ""},
    {24, "Cr", "Chromium", 51.996, 52, 51.9405062, 7.19, ""},
    {25, "Mn", "Manganese", 54.938, 55, 54.9380439, 7.3, "alpha manganese"},
    {26, "Fe", "Iron", 55.845, 56, 55.9349363, 7.874, ""},
    {27, "Co", "Cobalt", 58.933, 59, 58.9331943, 8.86, ""},
    {28, "Ni", "Nickel", 58.693, 58, 57.9353424, 8.908, ""},
    {29, "Cu", "Copper", 63.546, 63, 62.9295977, 8.96, ""},
    {30, "Zn", "Zinc", 65.38, 64, 63.9291420, 7.134, ""},
    {31, "Ga", "Gallium", 69.723, 69, 68.9255735, 5.91, "solid"},
    {32, "Ge", "Germanium", 72.630, 74, 73.9211778, 5.323, ""},
    {33, "As", "Arsenic", 74.922, 75, 74.9215946, 5.727, "grey arsenic"},
    {34, "Se", "Selenium", 78.971, 80, 79.9165218, 4.81, "grey (hexagonal) selenium"},
    {35, "Br", "Bromine", 79.904, 79, 78.9183376, 3.103, "liquid"},
    {36, "Kr", "Krypton", 83.798, 84, 83.9114977, kNone, ""},
    {37, "Rb", "Rubidium", 85.468, 85, 84.9117897, 1.532, ""},
    {38, "Sr", "Strontium", 87.62, 88, 87.9056125, 2.64, ""},
    {39, "Y", "Yttrium", 88.906, 89, 88.9058403, 4.472, ""},
    {40, "Zr", "Zirconium", 91.224, 90, 89.9046977, 6.51, ""},
    {41, "Nb", "Niobium", 92.906, 93, 92.9063730, 8.57, ""},
    {42, "Mo", "Molybdenum", 95.95, 98, 97.9054048, 10.22, ""},
    {43, "Tc", "Technetium", kNone, 98, 97.9072124, 11.5, ""},
    {44, "Ru", "Ruthenium", 101.07, 102, 101.9043441, 12.37, ""},
    {45, "Rh", "Rhodium", 102.91, 103, 102.9054980, 12.41, ""},
    {46, "Pd", "Palladium", 106.42, 106, 105.9034804, 12.02, ""},
    {47, "Ag", "Silver", 107.87, 107, 106.9050916, 10.50, ""},
    {48, "Cd", "Cadmium", 112.41, 114, 113.9033651, 8.69, ""},
    {49, "In", "Indium", 114.82, 115, 114.9038788, 7.31, ""},
    {50, "Sn", "Tin", 118.71, 120, 119.9022016, 7.287, "white (beta) tin"},
    {51, "Sb", "Antimony", 121.76, 121, 120.9038120, 6.685, ""},
    {52, "Te", "Tellurium", 127.60, 130, 129.9062227, 6.24, ""},
    {53, "I", "Iodine", 126.90, 127, 126.9044719, 4.933, ""},
    {54, "Xe", "Xenon", 131.29, 132, 131.9041551, kNone, ""},
    {55, "Cs", "Caesium", 132.91, 133, 132.9054520, 1.93, "solid"},
    {56, "Ba", "Barium", 137.33, 138, 137.9052470, 3.62, ""},
    {57, "La", "Lanthanum", 138.91, 139, 138.9063563, 6.15, ""},
    {58, "Ce", "Cerium", 140.12, 140, 139.9054431, 6.77, "gamma cerium"},
    {59, "Pr", "Praseodymium", 140.91, 141, 140.9076576, 6.773, ""},
    {60, "Nd", "Neodymium", 144.24, 142, 141.9077290, 7.007, ""},
    {61, "Pm", "Promethium", kNone, 145, 144.9127559, 7.26, ""},
    {62, "Sm", "Samarium", 150.36, 152, 151.9197397, 7.52, ""},
    {63, "Eu", "Europium", 151.96, 153, 152.9212380, 5.243, ""},
    {64, "Gd", "Gadolinium", 157.25, 158, 157.9241123, 7.895, ""},
    {65, "Tb", "Terbium", 158.93, 159, 158.9253547, 8.229, ""},
    {66, "Dy", "Dysprosium", 162.50, 164, 163.9291819, 8.55, ""},
    {67, "Ho", "Holmium", 164.93, 165, 164.9303288, 8.795, ""},
    {68, "Er", "Erbium", 167.26, 166, 165.9302995, 9.066, ""},
    {69, "Tm", "Thulium", 168.93, 169, 168.9342179, 9.321, ""},
    {70, "Yb", "Ytterbium", 173.05, 174, 173.9388664, 6.97, ""},
    {71, "Lu", "Lutetium", 174.97, 175, 174.9407752, 9.84, ""},
    {72, "Hf", "Hafnium", 178.49, 180, 179.9465570, 13.31, ""},
    {73, "Ta", "Tantalum", 180.95, 181, 180.9479958, 16.65, ""},
    {74, "W", "Tungsten", 183.84, 184, 183.9509309, 19.25, ""},
    {75, "Re", "Rhenium", 186.21, 187, 186.9557501, 21.02, ""},
    {76, "Os", "Osmium", 190.23, 192, 191.9614770, 22.59, ""},
    {77, "Ir", "Iridium", 192.22, 193, 192.9629216, 22.56, ""},
    {78, "Pt", "Platinum", 195.08, 195, 194.9647917, 21.45, ""},
    {79, "Au", "Gold", 196.97, 197, 196.9665688, 19.32, ""},
    {80, "Hg", "Mercury", 200.59, 202, 201.9706434, 13.53, "liquid"},
    {81, "Tl", "Thallium", 204.38, 205, 204.9744278, 11.85, ""},
    {82, "Pb", "Lead", 207.2, 208, 207.9766525, 11.34, ""},
    {83, "Bi", "Bismuth", 208.98, 209, 208.9803991, 9.78, ""},
    {84, "Po", "Polonium", kNone, 209, 208.9824308, 9.20, "alpha polonium"},
    {85, "At", "Astatine", kNone, 210, 209.9871479, kNone, ""},
    {86, "Rn", "Radon", kNone, 222, 222.0175782, kNone, ""},
    {87, "Fr", "Francium", kNone, 223, 223.0197360, kNone, ""},
    {88, "Ra", "Radium", kNone, 226, 226.0254103, 5.5, ""},
    {89, "Ac", "Actinium", kNone, 227, 227.0277523, 10.07, ""},
    {90, "Th", "Thorium", 232.04, 232, 232.0380558, 11.72, ""},
    {91, "Pa", "Protactinium", 231.04, 231, 231.0358842, 15.37, ""},
    {92, "U", "Uranium", 238.03, 238, 238.0507884, 19.05, "alpha uranium"},
}};

}  // namespace

const Element* elementByZ(int32_t Z) {
  if (Z < 1 || Z > kHeaviestElement) {
    return nullptr;
  }
  return &kElements[static_cast<size_t>(Z - 1)];
}

const Element* elementBySymbol(std::string_view symbol) {
  for (const Element& element : kElements) {
    if (equalIgnoringCase(symbol, element.symbol)) {
      return &element;
    }
  }
  return nullptr;
}

double defaultTargetMass(const Element& element) {
  return element.standardAtomicWeight.value_or(element.isotopeMass);
}

bool gaseousAtRoomTemperature(const Element& element) {
  constexpr std::array<int32_t, 11> kGases = {1, 2, 7, 8, 9, 10, 17, 18, 36, 54, 86};
  return std::find(kGases.begin(), kGases.end(), element.Z) != kGases.end();
}

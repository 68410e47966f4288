#pragma once
// The expected console text of input review sessions, piece by piece, for the fixture file
// below; shared by the in-process sessions and the runs of the whole program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>

#include "crosssections/cross_sections.h"
#include "input/review.h"
#include "tests/support/program_folder.h"
#include "tests/support/quiet_reports.h"
#include "text/console.h"
#include "text/text_format.h"

namespace review_transcript {

// Argon 16+ on carbon, stopping-power correction on.
inline const std::string kFixture =
    "  16.  18.  40.   6.  12.01\r\n"
    "\r\n"
    "   10.000    2.250       .10\r\n"
    "\r\n"
    "   12.500    1.250    5.000    2.500  1\r\n"
    "\r\n"
    "   .250       .100E+04   .1000E-03   .1000E-05\r\n"
    "\r\n"
    "  1 64\r\n"
    "\r\n";

// A value as the cross-section tables show it.
inline std::string g93(float v) { return formatLines("(G9.3)", {v}).lines.at(0); }

// ---- Pieces of the expected console text ---------------------------------------------

inline const std::string kHeading =
    "      Data used in previous calculation :"
    "\r\n ";

// The summary blocks for the fixture's values with the given energy and density texts.
inline std::string summary(const std::string& energy = "  10.000", const std::string& density = " 2.250") {
  return "\r\n PROJECTILE: atomic number= 18.  incident charge= 16.  atomic mass= 40."
         "\r\n           incident energy=" + energy + " MeV/u"
         "\r\n     TARGET: atomic number=  6.  atomic mass= 12.  density=" + density + " g/cm3"
         "\r\n maximum target thickness (mg/cm\xFD) =      .10"
         "\r\n minimum step (\xE6g/cm\xFD) =  .250      maximum step=  .100E+04"
         "\r\n numerical uncertainties on output :"
         "\r\n absolute=  .1000E-05  relative=  .1000E-03"
         "\r\n";
}

inline std::string generalData(const std::string& energy = "  10.000", const std::string& density = " 2.250") {
  return "\r\n      General data :"
         "\r\n " +
         summary(energy, density) +
         "\r\n Want to change any of these value? (No/y)"
         "\r\n(Type 'y' to change, 'return' not to change) ";
}

inline const std::string kStoppingQuestion =
    "\r\nDo you want this program to modify cross sections when the projectile ion loss "
    "\r\nenergy in thick targets? (No/y) ";

inline const std::string kPleaseWait =
    "\r\n please, wait......"
    "\r\n Hydrogenic (reference) cross sections calculation ....";

// The cross-section table of the first 25 working values.
inline std::string table(const CrossSectionSet& s) {
  const auto& c = s.capture;
  const auto& i = s.ionization;
  const auto& e = s.excitation;
  return "\r\n Capture cross sections into fully stripped projectile ..."
         "\r\n Ionization and excitation cross sections of one electron projectile ..."
         "\r\n (corrected for \"saturation\" and screening + antiscreening)"
         "\r\n (all cross sections in 10E-20 cm\xFD )"
         "\r\n CAPTURE TO:     (capture includes MEC + REC )"
         "\r\n                    1s =" + g93(c[0]) + "  2s =" + g93(c[1]) + "  2p =" + g93(c[2]) +
         "\r\n                    3s =" + g93(c[3]) + "  3p =" + g93(c[4]) + "  3d =" + g93(c[5]) +
         "\r\n IONIZATION OF:  (ionization includes excitation to n > 3)"
         "\r\n                    1s =" + g93(i[0]) + "  2s =" + g93(i[1]) + "  2p =" + g93(i[2]) +
         "\r\n                    3s =" + g93(i[3]) + "  3p =" + g93(i[4]) + "  3d =" + g93(i[5]) +
         "\r\n 1s EXCITATION TO:  2s =" + g93(e[0]) + "  2p =" + g93(e[1]) +
         "\r\n                    3s =" + g93(e[2]) + "  3p =" + g93(e[3]) + "  3d =" + g93(e[4]) +
         "\r\n 2s EXCITATION TO:  3s =" + g93(e[5]) + "  3p =" + g93(e[6]) + "  3d =" + g93(e[7]) +
         "\r\n 2p EXCITATION TO:  3s =" + g93(e[8]) + "  3p =" + g93(e[9]) + "  3d =" + g93(e[10]) +
         "\r\n INTRASHELL EXCITATION:  2s to 2p =" + g93(e[11]) + "  3s to 3p =" + g93(e[12]);
}

inline const std::string kOwnValuesQuestion =
    "\r\n  During charge state calculation, cross sections will be periodicaly adjusted "
    "\r\nas a function of mean charge state (if necessary) and as a function of energy  "
    "\r\n(if desired). If however you are not pleased with some of the above values,you "
    "\r\nmay now enter your own ones(fully stripped or one electron ion cross sections) "
    "\r\n  The program will in this case scale his calculations to yours."
    "\r\n    Do you want to enter such corrected values ? (No/y) ";

inline const std::string kRecheckQuestion = "\r\nWant to recheck all input values? (No/y) ";

inline const std::string kChangeAgainQuestion =
    "\r\nWant to change again any of these value?"
    "\r\n(No/y) ";

// The field review's eleven questions for the fixture with the given energy and density
// texts; `changed` (1-based row, 0 for none) is answered yes and given a new value.
inline std::string fieldReview(int changed = 0, const std::string& energy = "  10.000",
                        const std::string& density = " 2.250") {
  const std::string rows[] = {
      "\r\n Projectile atomic number = 18. Change? (No/y) ",
      "\r\n Projectile charge = 16. Change? (No/y) ",
      "\r\n Projectile mass = 40. Change? (No/y) ",
      "\r\n Incident energy (MeV/u) =" + energy + " Change? (No/y) ",
      "\r\n Target atomic number =  6. Change? (No/y) ",
      "\r\n Target atomic mass = 12. Change? (No/y) ",
      "\r\n Target density (g/cm3) =" + density + " Change? (No/y) ",
      "\r\n maximum target thickness (mg/cm\xFD) =      .10 Change? (No/y) ",
      "\r\n minimum step (\xE6g/cm\xFD) =  .250     Change? (No/y) ",
      "\r\n maximum step (\xE6g/cm\xFD) =  .100E+04 Change? (No/y) ",
  };
  std::string text;
  for (int row = 1; row <= 10; ++row) {
    text += rows[row - 1];
    if (row == changed) text += row == 1 ? "\r\nNew value?" : "\r\nNew value? ";
  }
  return text +
         "\r\n Maximun numerical uncertainties on populations P(i) (=erel*(Max(P,erabs)))"
         "\r\n absolute=  .1000E-05  relative=  .1000E-03 Change? (No/y) "
         "\r\n New values :"
         "\r\n ";
}

inline const char* const kReferenceLabels[kReferenceEntries] = {
    "1s capture (MEC)", "2s capture (MEC)", "2p capture (MEC)", "3s capture (MEC)",
    "3p capture (MEC)", "3d capture (MEC)", "1s REC", "2s REC", "2p REC", "3s REC", "3p REC",
    "3d REC", "1s Ionization", "2s Ionization", "2p Ionization", "3s Ionization",
    "3p Ionization", "3d Ionization", "1s -> n>3 excitation", "2s -> n>3 excitation",
    "2p -> n>3 excitation", "3s -> n>3 excitation", "3p -> n>3 excitation",
    "3d -> n>3 excitation", "1s -> 2s excitation", "1s -> 2p excitation",
    "1s -> 3s excitation", "1s -> 3p excitation", "1s -> 3d excitation",
    "2s -> 3s excitation", "2s -> 3p excitation", "2s -> 3d excitation",
    "2p -> 3s excitation", "2p -> 3p excitation", "2p -> 3d excitation",
    "2s -> 2p excitation", "3s -> 3p excitation", "3p -> 3d excitation"};

// One pass over the 38 reference entries of `shown`; the entries in `changed` (1-based) are
// answered yes and given a new value.
inline std::string replacementPass(const CrossSectionSet& shown, std::initializer_list<int> changed) {
  std::string text =
      "\r\n Enter your cross sections in 10E-20 cm2"
      "\r\n  CAPTURE to substates of fully stripped ions :";
  for (int entry = 1; entry <= kReferenceEntries; ++entry) {
    if (entry == 13) text += "\r\n  IONIZATION of hydrogenlike ions :";
    if (entry == 19) text += "\r\n excitation to n>3 to be added to ionization :";
    if (entry == 25) text += "\r\n  EXCITATION of hydrogenlike ions :";
    if (entry == 36) text += "\r\n  INTRASHELL EXCITATION of hydrogenlike ions :";
    text += "\r\n" + std::string(kReferenceLabels[entry - 1]) + " =" + g93(shown.reference[entry - 1]) +
            " Change? (No/y) ";
    if (std::find(changed.begin(), changed.end(), entry) != changed.end()) text += "\r\nNew value? ";
  }
  return text;
}

inline const std::string kReplaceAgainQuestion = "\r\nWant to change again any of these value? (No/y) ";

// The fixture with its energy line and its stopping-power line replaced.
inline std::string fixtureWith(const std::string& line3, const std::string& line5) {
  std::string f = kFixture;
  f.replace(f.find("   10.000"), 28, line3);
  f.replace(f.find("   12.500"), 39, line5);
  return f;
}

// The answers that walk past every reference entry, replacing those in `replaced` (1-based
// entry, typed value).
inline std::string replacementAnswers(std::initializer_list<std::pair<int, const char*>> replaced) {
  std::string answers;
  for (int entry = 1; entry <= kReferenceEntries; ++entry) {
    const auto found = std::find_if(replaced.begin(), replaced.end(),
                                    [entry](const auto& r) { return r.first == entry; });
    answers += found == replaced.end() ? "\n" : "y\n" + std::string(found->second) + "\n";
  }
  return answers;
}

struct Computation {
  std::string console;
  CrossSectionSet set;
};

// The computation of the bare projectile at `energy` with every factor 1, and its console
// text as it appears after earlier output.
inline Computation compute(float energy, float ZP = 18.0f, float ZT = 6.0f) {
  QuietReports quiet;
  quiet.captured.console().write("(A)", {" "});  // earlier output: the first line starts with its line end
  Collision collision;
  collision.ZP = ZP;
  collision.ZT = ZT;
  SubshellParameters subshells;
  Computation c;
  computeCrossSections(energy, collision, subshells, c.set, quiet.reports);
  c.console = quiet.captured.shown();
  return c;
}

}  // namespace review_transcript

#include "input/review.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "input/input_checks.h"
#include "input/parameter_file.h"
#include "text/console.h"

namespace {

// What one call of the dialog works on, and the state it keeps between its steps.
struct Review {
  Console& console;
  RunParameters& params;
  CrossSectionSet& set;
  const ReferenceComputation& compute;
  // The reference cross sections were computed in this call for the present inputs.
  bool crossSectionsCurrent = false;
  // The reference entries right after the last computation, all factors 1.
  std::array<float, kReferenceEntries> keptReference{};
};

// A free-form read of a new value into `field`; false, after the console's input-error
// message, when no number could be read.
bool readValue(Console& console, float& field) {
  const std::optional<float> value = console.readReal(field);
  if (!value) return false;
  field = *value;
  return true;
}

bool askChangeTheseValues(Console& console) {
  console.write("(A,\\)", {" Change these values ? (No/y) "});
  return console.askYes();
}

// ---- General data and the field review ------------------------------------------------

void writeSummary(Console& console, const RunParameters& p) {
  console.write("(2X,'PROJECTILE: atomic number=',F4.0,2X,'incident charge=',F4.0,2X,"
                  "'atomic mass=',F4.0/12X,'incident energy=',F8.3,' MeV/u'/6X,"
                  "'TARGET: atomic number=',F4.0,2X,'atomic mass=',F4.0,2X,'density=',F6.3,"
                  "' g/cm3')",
                  {p.projectileZ, p.projectileCharge, p.projectileMass, p.energy, p.targetZ,
                   p.targetMass, p.targetDensity});
  console.write("(2X,'maximum target thickness (mg/cm²) =',F9.2/2X,'minimum step (µg/cm²) =',"
                  "G10.3,2X,'maximum step=',G10.3/2X,'numerical uncertainties on output :'/2X,"
                  "'absolute=',G11.4,2X,'relative=',G11.4/)",
                  {p.maxThickness, p.minStep, p.maxStep, p.erabs, p.erel});
}

// Shows the inputs and asks whether any is to be changed.
bool generalDataToChange(Console& console, const RunParameters& p) {
  console.writeFree({"      General data :"});
  console.writeFree({" "});
  writeSummary(console, p);
  console.writeFree({" Want to change any of these value? (No/y)"});
  console.write("(A,\\)", {" (Type 'y' to change, 'return' not to"});
  console.write("(A,\\)", {" change) "});
  return console.askYes();
}

struct FieldRow {
  const char* prompt;
  float RunParameters::*field;
  bool changesCrossSections;  // an input of the cross-section models
};

constexpr FieldRow kFieldRows[] = {
    {"(2X,'Projectile atomic number =',F4.0,' Change? (No/y) ',\\)", &RunParameters::projectileZ, true},
    {"(2X,'Projectile charge =',F4.0,' Change? (No/y) ',\\)", &RunParameters::projectileCharge, false},
    {"(2X,'Projectile mass =',F4.0,' Change? (No/y) ',\\)", &RunParameters::projectileMass, true},
    {"(2X,'Incident energy (MeV/u) =',F8.3,' Change? (No/y) ',\\)", &RunParameters::energy, true},
    {"(2X,'Target atomic number =',F4.0,' Change? (No/y) ',\\)", &RunParameters::targetZ, true},
    {"(2X,'Target atomic mass =',F4.0,' Change? (No/y) ',\\)", &RunParameters::targetMass, true},
    {"(2X,'Target density (g/cm3) =',F6.3,' Change? (No/y) ',\\)", &RunParameters::targetDensity, false},
    {"(2X,'maximum target thickness (mg/cm²) =',F9.2,' Change? (No/y) ',\\)",
     &RunParameters::maxThickness, false},
    {"(2X,'minimum step (µg/cm²) =',G10.3,' Change? (No/y) ',\\)", &RunParameters::minStep, false},
    {"(2X,'maximum step (µg/cm²) =',G10.3,' Change? (No/y) ',\\)", &RunParameters::maxStep, false},
};

// One pass over every field, each with its own question, then the new values. False when a
// new value could not be read.
bool reviewFieldsOnce(Review& r) {
  Console& console = r.console;
  RunParameters& p = r.params;
  bool firstRow = true;
  for (const FieldRow& row : kFieldRows) {
    float& field = p.*row.field;
    console.write(row.prompt, {field});
    if (console.askYes()) {
      console.write("(A,\\)", {firstRow ? " New value?" : " New value? "});
      if (!readValue(console, field)) return false;
      if (row.changesCrossSections) r.crossSectionsCurrent = false;
    }
    firstRow = false;
  }
  console.write("(2X,'Maximun numerical uncertainties on populations P(i) (=erel*(Max(P,erabs)))'"
                  "/2X,'absolute=',G11.4,2X,'relative=',G11.4,' Change? (No/y) ',\\)",
                  {p.erabs, p.erel});
  if (console.askYes()) {
    console.write("(A,\\)", {" New value for erabs? "});
    if (!readValue(console, p.erabs)) return false;
    console.write("(A,\\)", {" New value for erel? "});
    if (!readValue(console, p.erel)) return false;
  }
  console.writeFree({" New values :"});
  console.writeFree({" "});
  writeSummary(console, p);
  return true;
}

bool reviewFields(Review& r) {
  Console& console = r.console;
  do {
    if (!reviewFieldsOnce(r)) return false;
    console.write("(A,\\)", {" Want to change again any of these value?", " (No/y) "});
  } while (console.askYes());
  return true;
}

// ---- Stopping-power correction ---------------------------------------------------------

void writeStoppingPoints(Console& console, const RunParameters& p) {
  console.write("(2X,'E1 (MeV/u) =',F8.3,2X,'S1 (MeV/mg/cm²) =',F8.3)", {p.E1, p.S1});
  console.write("(2X,'E2 (MeV/u) =',F8.3,2X,'S2 (MeV/mg/cm²) =',F8.3)", {p.E2, p.S2});
}

// One pass over the two points. An E1 of 0 switches the correction off, keeps the old E1
// and ends the pass. False when a new value could not be read.
bool changeStoppingPoints(Console& console, RunParameters& p) {
  console.write("(2X,'E1 (MeV/u) =',F8.3,2X,'S1 (MeV/mg/cm²) =',F8.3,' Change? (No/y) ',\\)",
                  {p.E1, p.S1});
  if (console.askYes()) {
    console.writeFree({" New value for E1 (MeV/u)? "});
    console.writeFree({" (If your input for E1 is 0 there will be NO", " stopping correction)"});
    float E1 = p.E1;
    if (!readValue(console, E1)) return false;
    if (E1 == 0.0f) {
      p.stoppingCorrection = 0;
      return true;
    }
    p.E1 = E1;
    console.write("(A,\\)", {" New value for S1 (MeV/mg/cm²)? "});
    if (!readValue(console, p.S1)) return false;
  }
  console.write("(2X,'E2 (MeV/u) =',F8.3,2X,'S2 (MeV/mg/cm²) =',F8.3,' Change? (No/y) ',\\)",
                  {p.E2, p.S2});
  if (console.askYes()) {
    console.write("(A,\\)", {" New value for E2 (MeV/u)? "});
    if (!readValue(console, p.E2)) return false;
    console.write("(A,\\)", {" New value for S2 (MeV/mg/cm²)? "});
    if (!readValue(console, p.S2)) return false;
  }
  return true;
}

// Whether the energy loss is followed, and through which two stopping-power points. False when
// a new value could not be read.
bool reviewStoppingCorrection(Console& console, RunParameters& p) {
  console.write("(A,\\)", {" Do you want this program to modify cross "});
  console.write("(A)", {"sections when the projectile ion loss "});
  console.write("(A,\\)", {" energy in thick targets? (No/y) "});
  if (!console.askYes()) {
    p.stoppingCorrection = 0;
    return true;
  }
  p.stoppingCorrection = 1;
  console.writeFree({" This program needs two stopping power values", " in order to perform this task"});
  console.writeFree({" (The best is to choose one value above the initial", " energy and one under"});
  console.writeFree({" the final)"});
  console.writeFree({" Previous values :"});
  writeStoppingPoints(console, p);
  if (!askChangeTheseValues(console)) return true;
  do {
    if (!changeStoppingPoints(console, p)) return false;
    console.writeFree({" new values for stopping power correction:"});
    if (p.stoppingCorrection == 0) {
      console.writeFree({" no stopping power correction ..."});
    } else {
      writeStoppingPoints(console, p);
    }
  } while (askChangeTheseValues(console));
  return true;
}

// ---- Reference cross sections ----------------------------------------------------------

// Computes the bare projectile's cross sections unless they are current. False, after the
// refusal message, when the inputs are values the models or the integrator cannot take.
bool computeReferenceCrossSections(Review& r) {
  Console& console = r.console;
  if (!reviewedInputsAcceptable(r.params, console)) return false;
  console.writeFree({" please, wait......"});
  console.writeFree({" Hydrogenic (reference) cross sections", " calculation ...."});
  if (r.crossSectionsCurrent) return true;
  r.set.userFactor.fill(1.0f);
  r.compute(r.params, r.set);
  r.keptReference = r.set.reference;
  r.crossSectionsCurrent = true;
  return true;
}

// The first 25 working values: capture, ionization and all excitations but 3p→3d.
void writeCrossSectionTable(Console& console, const CrossSectionSet& s) {
  const auto& c = s.capture;
  const auto& i = s.ionization;
  const auto& e = s.excitation;
  console.write(
      "(2X,'Capture cross sections into fully stripped projectile ...'"
      "/2X,'Ionization and excitation cross sections of one electron projectile ...'"
      "/2X,'(corrected for \"saturation\" and screening + antiscreening)'"
      "/2X,'(all cross sections in 10E-20 cm² )'"
      "/2X,'CAPTURE TO:',5X,'(capture includes MEC + REC )'"
      "/21X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3"
      "/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3"
      "/2X,'IONIZATION OF:  (ionization includes excitation to n > 3)'"
      "/21X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3"
      "/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3"
      "/2X,'1s EXCITATION TO:',2X,'2s =',G9.3,2X,'2p =',G9.3"
      "/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3"
      "/2X,'2s EXCITATION TO:',2X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3"
      "/2X,'2p EXCITATION TO:',2X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3"
      "/2X,'INTRASHELL EXCITATION:',2X,'2s to 2p =',G9.3,2X,'3s to 3p =',G9.3)",
      {c[0], c[1], c[2], c[3], c[4], c[5], i[0], i[1], i[2], i[3], i[4], i[5], e[0], e[1], e[2],
       e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12]});
}

// Shows the table and asks whether the user wants to enter values of his own.
bool replacementsWanted(Console& console, const CrossSectionSet& set) {
  writeCrossSectionTable(console, set);
  console.writeFree({"  During charge state calculation, cross sections",
                       " will be periodicaly adjusted as a function of mean charge",
                       " state (if necessary) and as a function of energy  (if",
                       " desired). If however you are not pleased with some of the",
                       " above values,you may now enter your own ones",
                       "(fully stripped or one electron ion cross sections)",
                       "   The program will in this case scale his calculat", "ions to yours."});
  console.write("(A,\\)", {"     Do you want to enter such corrected"});
  console.write("(A,\\)", {" values ? (No/y) "});
  return console.askYes();
}

// The heading written before a reference entry (0-based), or none.
const char* headingBefore(int entry) {
  switch (entry) {
    case 12: return "  IONIZATION of hydrogenlike ions :";
    case 18: return " excitation to n>3 to be added to ionization :";
    case 24: return "  EXCITATION of hydrogenlike ions :";
    case 35: return "  INTRASHELL EXCITATION of hydrogenlike ions :";
    default: return nullptr;
  }
}

// Asks for a new value of one entry and keeps it as the factor on the kept reference value.
// False when the new value could not be read.
bool replaceReference(Review& r, int entry) {
  Console& console = r.console;
  const std::string prompt =
      std::string("(1X,'") + kReferenceEntryNames[entry] + " =',G9.3,' Change? (No/y) ',\\)";
  console.write(prompt, {r.set.reference[entry]});
  if (!console.askYes()) return true;
  console.write("(A,\\)", {" New value? "});
  float value = r.set.reference[entry];
  if (!readValue(console, value)) return false;
  if (!(value >= 0.0f)) {
    console.writeFree({" A cross section cannot be negative: the value is kept unchanged"});
    return true;
  }
  const std::optional<float> factor = replacementFactor(value, r.keptReference[entry]);
  if (!factor) {
    console.writeFree({" The calculated value is 0 and cannot be scaled: it is kept unchanged"});
    return true;
  }
  r.set.userFactor[entry] = *factor;
  return true;
}

bool replaceReferences(Review& r) {
  Console& console = r.console;
  do {
    console.writeFree({" Enter your cross sections in 10E-20 cm2"});
    console.writeFree({"  CAPTURE to substates of fully stripped ions :"});
    for (int entry = 0; entry < kReferenceEntries; ++entry) {
      if (const char* heading = headingBefore(entry)) console.writeFree({heading});
      if (!replaceReference(r, entry)) return false;
    }
    for (int entry = 0; entry < kReferenceEntries; ++entry) {
      r.set.reference[entry] = r.set.userFactor[entry] * r.keptReference[entry];
    }
    rebuildWorkingValues(r.set);
    writeCrossSectionTable(console, r.set);
    console.write("(A,\\)", {" Want to change again any of these value? "});
    console.write("(A,\\)", {"(No/y) "});
  } while (console.askYes());
  return true;
}

// The dialog's passes over the inputs until the user declines to recheck them.
int32_t reviewPasses(Review& r) {
  Console& console = r.console;
  do {
    if (generalDataToChange(console, r.params) && !reviewFields(r)) return kInputError;
    if (!reviewStoppingCorrection(console, r.params)) return kInputError;
    while (!computeReferenceCrossSections(r)) {
      // Refused inputs go back to the field review; with no more input there is no way on.
      if (console.inputEnded()) return kInputsRefused;
      if (!reviewFields(r) || !reviewStoppingCorrection(console, r.params)) return kInputError;
    }
    if (replacementsWanted(console, r.set) && !replaceReferences(r)) return kInputError;
    console.write("(A,\\)", {" Want to recheck all input values? (No/y) "});
  } while (console.askYes());
  return kInputsReady;
}

}  // namespace

std::optional<float> replacementFactor(float value, float kept) {
  if (kept == 0.0f) return std::nullopt;
  const float factor = value / kept;
  if (!std::isfinite(factor)) return std::nullopt;
  return factor;
}

int32_t reviewInputs(RunParameters& params, CrossSectionSet& set, const ReferenceComputation& compute,
                     Console& console) {
  Review r{console, params, set, compute};
  const ParameterFileRead read = readParameterFile();
  if (!read.params) {
    console.writeFree({"Problem in reading data... check ruziri.dat"});
    console.writeFree({read.problem});
    return kInputFileProblem;
  }
  params = *read.params;

  console.writeFree({"      Data used in previous calculation :"});
  console.writeFree({" "});
  const int32_t status = reviewPasses(r);
  if (status != kInputsReady) return status;

  if (!writeParameterFile(params)) {
    console.writeFree({"Problem in writing data... check ruziri.dat"});
    return kInputFileProblem;
  }
  return kInputsReady;
}

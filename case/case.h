#pragma once
// A case of `korvel run`: the settings as the user gave them (case file, then command-line
// options on top), and the inputs of the calculation that they resolve to, with every default
// filled in and every value checked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/problem.h"
#include "input/calculation_inputs.h"
#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"

// ---- The settings as given ----

// One value as the user gave it, with where: "case.toml:4:10: projectile.charge" or "--charge".
template <typename T>
struct Given {
  T value;
  std::string origin;
};
template <typename T>
using Setting = std::optional<Given<T>>;

// The projectile or the target: the element by symbol and/or atomic number, and its mass (u).
struct BodySettings {
  Setting<std::string> element;
  Setting<int32_t> z;
  Setting<float> mass;
};

// The axes of a scan as given: each a list "10,20,50" or a range "start:stop:step" (targets and
// charges as lists of symbols or numbers); read by `korvel scan`.
struct ScanSettings {
  Setting<std::string> energy, target, charge, thickness;
  bool any() const { return energy || target || charge || thickness; }
};

struct CaseSettings {
  std::string source;  // the case file's name, for the messages about missing values; may be empty
  BodySettings projectile;
  Setting<int32_t> charge;
  Setting<float> energy;     // MeV/u
  BodySettings target;
  Setting<float> density;    // g/cm³
  Setting<float> thickness;  // mg/cm²
  Setting<float> minStep, maxStep;    // µg/cm²
  Setting<float> relative, absolute;  // erel, erabs
  Setting<std::array<StoppingPoint, 2>> stoppingPoints;
  Setting<std::string> stoppingTable;  // path of the two-column table, as it is to be opened
  std::array<Setting<float>, kReferenceEntries> factors;  // by reference entry
  Setting<bool> classic, fullReport;
  ScanSettings scan;  // [scan] of the case file
};

// A body as the user typed its element: a whole number is the atomic number, anything else a
// symbol (checked when the case is resolved).
void nameBody(const std::string& text, const std::string& origin, BodySettings& body);

// The file's settings with every setting of the options put in their place. Options that name
// the element of a body take the place of the file's element and atomic number; the file's mass
// of that body (and the file's target density) then go too unless the option names the same
// element, since they belong to the file's element. Stopping points and table replace each other.
CaseSettings withOverrides(CaseSettings file, const CaseSettings& options);

// ---- The resolved inputs ----

// Defaults of the steps and tolerances: the values of the shipped parameter file data/ruziri.dat.
inline constexpr float kDefaultMinStep = 1.0f;      // µg/cm²
inline constexpr float kDefaultMaxStep = 1000.0f;   // µg/cm²
inline constexpr float kDefaultRelative = 1.0e-4f;  // erel
inline constexpr float kDefaultAbsolute = 1.0e-7f;  // erabs
inline constexpr int32_t kLinesPerPage = 64;        // of the classic files' full report

// The ranges in which a case is accepted. Beyond them the single-precision formulas lose their
// meaning (1 − β² loses its digits above 1e5 MeV/u; no atom is lighter than 1 u or heavier than
// 300 u; no solid is denser than 30 g/cm³), or the integration no longer gives fractions that
// sum to 100 %: with erel up to 1e-2 and erabs up to 1e-3 the sums stay within 0.03 percentage
// point over light to heavy ions, with erel = erabs = 0.1 they miss by 22.
inline constexpr float kHighestEnergy = 1.0e5f;      // MeV/u
inline constexpr float kLowestMass = 1.0f;           // u
inline constexpr float kHighestMass = 300.0f;        // u
inline constexpr float kLowestDensity = 1.0e-10f;    // g/cm³, a rarefied gas target
inline constexpr float kHighestDensity = 30.0f;      // g/cm³
inline constexpr float kHighestThickness = 1.0e4f;   // mg/cm²
inline constexpr float kHighestCaseRelative = 1.0e-2f;   // erel
inline constexpr float kHighestCaseAbsolute = 1.0e-3f;   // erabs
inline constexpr float kLowestStoppingPower = 1.0e-6f;   // MeV/(mg/cm²)
inline constexpr float kHighestStoppingPower = 1.0e3f;   // MeV/(mg/cm²)

// Whether a stopping point lies in the accepted ranges: an energy above 0 and at most
// kHighestEnergy, a stopping power from kLowestStoppingPower to kHighestStoppingPower.
bool inStoppingRanges(const StoppingPoint& point);

// Those ranges in words, for the messages.
std::string stoppingRangesText();

// The most electrons the state space holds.
inline constexpr int32_t kMostElectrons = 28;

// The lowest charge a projectile of atomic number ZP can have: ZP − 28, or 0.
int32_t lowestCharge(int32_t ZP);

enum class StoppingModel { kOff, kTwoPoints, kTable };

struct StoppingInputs {
  StoppingModel model = StoppingModel::kOff;
  std::vector<StoppingPoint> points;  // the two points, or the table's rows by rising energy
  std::string table;                  // the table's path as given, with the table model
  bool operator==(const StoppingInputs&) const = default;
};

struct ProjectileInputs {
  int32_t Z = 0;
  int32_t charge = 0;
  float mass = 0.0f;    // u
  float energy = 0.0f;  // incident energy, MeV/u
  bool operator==(const ProjectileInputs&) const = default;
};

struct TargetInputs {
  int32_t Z = 0;
  float mass = 0.0f;       // u
  float density = 0.0f;    // g/cm³
  float thickness = 0.0f;  // mg/cm²
  bool operator==(const TargetInputs&) const = default;
};

struct CaseInputs {
  ProjectileInputs projectile;
  TargetInputs target;
  float minStep = kDefaultMinStep;  // µg/cm²
  float maxStep = kDefaultMaxStep;  // µg/cm²
  float erel = kDefaultRelative;
  float erabs = kDefaultAbsolute;
  StoppingInputs stopping;
  std::array<float, kReferenceEntries> userFactor = CrossSectionSet{}.userFactor;
  bool classic = false;
  bool fullReport = true;
  bool operator==(const CaseInputs&) const = default;
};

// The inputs of the settings, or the first problem: an invalid or missing value (with the
// settings' source named), a value outside the accepted ranges, a table file that cannot be
// read, or a value the calculation refuses (its own input checks, run here so that nothing is
// written for a case it would refuse, and the 28-electron limit).
Outcome<CaseInputs> resolveCase(const CaseSettings& settings);

// The calculation's inputs of a case: the classic record in the calculation's units, a stopping
// table with all its rows.
CalculationInputs calculationInputsOf(const CaseInputs& inputs);

// The classic record of the inputs, maximum thickness in mg/cm² as the parameter file keeps it.
// With a stopping table, the two points are those of the table's segment at the incident energy.
RunParameters runParameters(const CaseInputs& inputs);

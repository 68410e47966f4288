#pragma once
// A case of `korvel run`: the settings as the user gave them (case file, then command-line
// options on top), and the inputs of the calculation that they resolve to, with every default
// filled in and every value checked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/composition.h"
#include "case/problem.h"
#include "case/quantities.h"
#include "input/calculation_inputs.h"
#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"
#include "stopping/stopping_power.h"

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

// A target (or a layer of a stack) as given: what it is made of, one of an element (symbol and/or
// atomic number, with its mass), a formula, mass fractions or a material; how dense it is, its
// density or a gas's pressure and temperature; and how thick, an areal density or a length.
struct TargetSettings : BodySettings {
  Setting<std::string> formula, material;
  Setting<std::vector<MassFraction>> massFractions;
  Setting<float> density;       // g/cm³
  Setting<double> pressure;     // Pa
  Setting<double> temperature;  // K
  Setting<QuantityValue> thickness;  // mg/cm² or cm
  // A layer's own energy loss, `stopping = {points = …}` or `{table = …}` of a [[layer]] entry.
  Setting<std::array<StoppingPoint, 2>> stoppingPoints;
  Setting<std::string> stoppingTable;
  bool any() const;
};

// The settings a target option gives ("Au", "79", "mylar", "CH2"): an atomic number, an element
// symbol in its letter case, a material's name, a formula, or an element symbol in another
// letter case ("kr"), the first that fits; a text that is none of them is taken for a formula,
// whose reading then says what is wrong.
void putTargetName(const Given<std::string>& name, TargetSettings& target);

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
  TargetSettings target;                 // [target] and the target options
  std::vector<TargetSettings> layers;    // [[layer]], crossed in order
  std::string layersWhere;               // where the first [[layer]] stands, for messages
  Setting<float> minStep, maxStep;    // µg/cm²
  Setting<float> relative, absolute;  // erel, erabs
  Setting<std::array<StoppingPoint, 2>> stoppingPoints;
  Setting<std::string> stoppingTable;  // path of the two-column table, as it is to be opened
  Setting<std::string> stoppingModel;  // "builtin" or "off"
  Setting<std::string> stoppingCharge; // the built-in model's ion charge: "pierce-blann", "hubert", "bare"
  std::array<Setting<float>, kReferenceEntries> factors;  // by reference entry
  Setting<bool> classic, fullReport;
  ScanSettings scan;  // [scan] of the case file
};

// A body as the user typed its element: a whole number is the atomic number, anything else a
// symbol (checked when the case is resolved).
void nameBody(const std::string& text, const std::string& origin, BodySettings& body);

// The file's settings with every setting of the options put in their place. Options that name
// the element of a body take the place of the file's element and atomic number (an option that
// names a target, of any of its forms); the file's mass of that body (and the file's target
// density, pressure and temperature) then go too unless the option names the same target, since
// they belong to the file's. Stopping points, table and model replace each other; the file's
// stopping charge goes with them unless the options name the built-in model.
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
// sum to 100 %: with erel and erabs up to 1e-3 the sums stay within 0.025 percentage point over
// light to heavy ions slowing down in their targets; erel = 1e-2 misses by 0.15 (Ar at 5 MeV/u
// in carbon), erel = erabs = 0.1 by 22.
inline constexpr float kHighestEnergy = 1.0e5f;      // MeV/u
inline constexpr float kLowestMass = 1.0f;           // u
inline constexpr float kHighestMass = 300.0f;        // u
inline constexpr float kLowestDensity = 1.0e-10f;    // g/cm³, a rarefied gas target
inline constexpr float kHighestDensity = 30.0f;      // g/cm³
inline constexpr float kHighestThickness = 1.0e4f;   // mg/cm²
inline constexpr float kHighestCaseRelative = 1.0e-3f;   // erel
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

struct ProjectileInputs {
  int32_t Z = 0;
  int32_t charge = 0;
  float mass = 0.0f;    // u
  float energy = 0.0f;  // incident energy, MeV/u
  bool operator==(const ProjectileInputs&) const = default;
};
// The charges a projectile of atomic number ZP may have, as messages name them: "from 8 to 36
// (the model follows at most 28 electrons)", "from 0 to 6".
std::string chargeRange(int32_t ZP);

// Where the stopping powers come from: none (the energy stays the incident one), the built-in
// model (the default), two points of a straight line, or a table file.
enum class StoppingModel { kOff, kBuiltin, kTwoPoints, kTable };

struct StoppingInputs {
  StoppingModel model = StoppingModel::kOff;
  // The two points, or the table's rows by rising energy (a layer's built-in table from below its
  // expected exit energy up to its entrance energy).
  std::vector<StoppingPoint> points;
  std::string table;  // the table's path as given, with the table model
  EffectiveCharge charge = EffectiveCharge::kPierceBlann;  // of the built-in model
  // The built-in model's CSDA range at the entrance energy, mg/cm² (of the case: the first layer's
  // at the incident energy).
  std::optional<double> range;
  bool operator==(const StoppingInputs&) const = default;
};

// How a target was named: the calculation of an element is the classic one; the other forms
// sum the cross sections of their elements.
enum class TargetForm { kElement, kFormula, kMassFractions, kMaterial };

struct TargetElement {
  int32_t Z = 0;
  float atomFraction = 1.0f;
  double massFraction = 1.0;
  bool operator==(const TargetElement&) const = default;
};

// The temperature of a gas target without one given: 20 °C.
inline constexpr double kDefaultGasTemperature = kRoomTemperature;  // K

struct TargetInputs {
  TargetForm form = TargetForm::kElement;
  std::string name;                     // the element's symbol, the formula or the material's name
  std::vector<TargetElement> elements;  // in the order named; the element alone for an element
  float mass = 0.0f;       // u: the element's, or the mean atomic mass Σ xᵢ Aᵢ of a compound
  float density = 0.0f;    // g/cm³
  float thickness = 0.0f;  // mg/cm²
  std::optional<double> pressure;     // Pa, a gas's
  std::optional<double> temperature;  // K, a gas's
  StoppingInputs stopping;            // a layer's own energy loss; off: the case's
  bool operator==(const TargetInputs&) const = default;
};



struct CaseInputs {
  ProjectileInputs projectile;
  std::vector<TargetInputs> layers;  // the target: one layer, or a stack crossed in order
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

// What a target is made of and how it was named: the element's symbol, the formula, the
// material's name, or its elements by mass ("Co-Cr-Ni by mass").
struct TargetMakeup {
  TargetForm form;
  std::string name;
  Composition composition;
};

// The makeup of a target named as a target option names it ("Au", "79", "mylar", "CH2"; see
// putTargetName), resolved as a case resolves its target, or the problem at the name's origin.
Outcome<TargetMakeup> targetNamed(const Given<std::string>& name);

// A layer as the built-in stopping model takes it: its elements with their mass fractions, whose
// stopping powers add by Bragg's rule.
std::vector<TargetComponent> stoppingTarget(const TargetInputs& target);

// The energy loss in layer `layer` (from 0): its own, or the case's [stopping].
const StoppingInputs& layerStopping(const CaseInputs& inputs, size_t layer);

// The thickness of all layers, mg/cm².
float totalThickness(const CaseInputs& inputs);

// The classic record of the inputs with layer `layer` (from 0) as the target (a compound's first
// element as its atomic number), maximum thickness in mg/cm² as the parameter file keeps it.
// With a stopping table (given or of the built-in model), the two points are those of the
// table's segment at the incident energy.
RunParameters runParameters(const CaseInputs& inputs, size_t layer = 0);

// The calculation's inputs of layer `layer` (from 0) of a case: the classic record in the
// calculation's units, a stopping table with all its rows, the components of a target not named
// as one element, and the standard ladder of the modern faces.
CalculationInputs calculationInputsOf(const CaseInputs& inputs, size_t layer = 0);

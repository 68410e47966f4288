#pragma once
// The accepted inputs of one calculation, every field in one unit.
#include <array>
#include <optional>
#include <vector>

#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"
#include "kinetics/populations.h"

// A point of a stopping-power line: energy (MeV/u) and stopping power (MeV/(mg/cm²)).
struct StoppingPoint {
  float energy = 0.0f;
  float stoppingPower = 0.0f;
  bool operator==(const StoppingPoint&) const = default;
};

// The energy loss the calculation follows: none, the straight line through two points (in the
// order given), or a table of more points by rising energy, one line per segment.
struct StoppingPowers {
  std::vector<StoppingPoint> points;
  bool followed() const { return !points.empty(); }
};

// The state in which the ions leave one layer of a stack and enter the next: their populations,
// the thickness crossed (from the entrance of the first layer), and the last refresh of the cross
// sections, the mean populations and mean charge they were computed for. The next layer computes
// its set for those, and its refresh rule counts from that charge, so that the refreshes and the
// ladder of output thicknesses go on across the boundary as within one target.
struct LayerEntrance {
  PopulationVector populations{};
  float thickness = 0.0f;  // µg/cm²
  MeanPopulations refreshMean;
  float refreshCharge = 0.0f;
};

struct CalculationInputs {
  float projectileCharge = 0.0f;  // incident charge q
  float projectileZ = 0.0f;       // ZP
  float projectileMass = 0.0f;    // AP, u
  float energy = 0.0f;            // incident energy, MeV/u
  float targetZ = 0.0f;           // ZT
  float targetMass = 0.0f;        // AT, u
  float targetDensity = 0.0f;     // g/cm³
  float maxThickness = 0.0f;      // µg/cm²
  float minStep = 0.0f;           // µg/cm²
  float maxStep = 0.0f;           // µg/cm²
  float erel = 0.0f;              // relative tolerance of the populations
  float erabs = 0.0f;             // absolute threshold of the populations
  StoppingPowers stopping;
  // The factors of the 38 reference cross sections (1: the model's value).
  std::array<float, kReferenceEntries> userFactor = CrossSectionSet{}.userFactor;
  // The elements of a target of several, by their share of the atoms (targetMass then their
  // mean atomic mass); empty for the one element targetZ.
  std::vector<TargetAtoms> targetComponents;
  // Where the ions enter this layer from the one before; none: the entrance of the target, the
  // ions in their incident charge state and ground configuration.
  std::optional<LayerEntrance> entrance;
  // Integrate over the rungs of the standard ladder (steps of kStandardMinStep to
  // kStandardMaxStep) as well as to the output thicknesses, and refresh the cross sections on
  // those rungs only, so that the answer does not depend on the output spacing. The classic
  // program integrates from one output thickness to the next and refreshes at each.
  bool onStandardLadder = false;
};

// The inputs of a parameter-file record and the user factors of the review's set: the maximum
// thickness from mg/cm² to µg/cm², the two stopping-power points when the correction is on.
CalculationInputs calculationInputs(const RunParameters& params, const CrossSectionSet& set);

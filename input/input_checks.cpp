#include "input/input_checks.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "input/parameter_file.h"
#include "input/thickness_ladder.h"

namespace {

constexpr const char* kStars = "**************************************************";

// Collects the refusals of one check: the first one opens a framed block on the console,
// then one free-form line per refused value; the end of the check closes the block.
class Refusals {
 public:
  explicit Refusals(Console& console) : console_(console) {}
  void add(std::initializer_list<FieldValue> line) {
    if (count_++ == 0) {
      console_.writeFree({" "});
      console_.writeFree({kStars});
    }
    console_.writeFree(line);
  }
  bool noneMade() const {
    if (count_ > 0) {
      console_.writeFree({" try again with corrected values"});
      console_.writeFree({kStars});
      console_.writeFree({" "});
    }
    return count_ == 0;
  }

 private:
  Console& console_;
  int32_t count_ = 0;
};

void checkModelInputs(const CalculationInputs& p, Refusals& refusals) {
  // INT(ZP) in 1..92, written on ZP itself so that no conversion can overflow.
  if (!(p.projectileZ >= 1.0f && p.projectileZ < 93.0f)) {
    refusals.add({" projectile atomic number ZP =", p.projectileZ, " : INT(ZP) must be 1 to 92"});
  }
  // Below 0.01 MeV/u the single-precision kinematics of the capture models break down
  // (the Lorentz factor rounds to 1); the models are meant for fast ions anyway.
  if (!(p.energy >= kLowestEnergy)) {
    refusals.add({" incident energy (MeV/u) =", p.energy, " : it must be at least 0.01"});
  }
  // Beyond 92 there are no elements, and near 137 the target shells' Dirac energies fail.
  if (!(p.targetZ > 0.0f && p.targetZ <= 92.0f)) {
    refusals.add({" target atomic number ZT =", p.targetZ, " : it must be above 0 and at most 92"});
  }
  if (!(p.targetMass > 0.0f)) {
    refusals.add({" target atomic mass =", p.targetMass, " : it must be positive"});
  }
  if (!(p.targetDensity > 0.0f)) {
    refusals.add({" target density (g/cm3) =", p.targetDensity, " : it must be positive"});
  }
}

void checkTolerances(const CalculationInputs& p, Refusals& refusals) {
  // The integrator raises any relative tolerance below its unit roundoff; a large one (or an
  // absolute threshold beyond the populations' own scale) leaves the populations uncontrolled.
  if (!(p.erel >= kLowestRelativeTolerance && p.erel <= kHighestRelativeTolerance)) {
    refusals.add({" relative uncertainty erel =", p.erel, " : it must be 1.2E-07 to 0.1"});
  }
  if (!(p.erabs >= 0.0f && p.erabs <= kHighestAbsoluteTolerance)) {
    refusals.add({" absolute uncertainty erabs =", p.erabs, " : it must be 0 to 0.1"});
  }
}

bool ladderFits(float minStep, float maxStep, float tmax) {
  const LadderWalk walk = walkLadder(minStep, maxStep, tmax);
  return !walk.stalls && walk.thicknesses <= kMostOutputThicknesses;
}

// The step to name in a refusal: the smallest that fits between `low` (refused) and `high`
// (accepted), both positive, found on the ordered bit patterns of the positive floats, then
// rounded up to two significant digits so that the value the user types is accepted too.
template <typename Fits>
float smallestFitting(float low, float high, Fits fits) {
  auto refused = std::bit_cast<uint32_t>(low), accepted = std::bit_cast<uint32_t>(high);
  while (accepted - refused > 1) {
    const uint32_t middle = refused + (accepted - refused) / 2;
    (fits(std::bit_cast<float>(middle)) ? accepted : refused) = middle;
  }
  const float smallest = std::bit_cast<float>(accepted);
  const float unit = std::pow(10.0f, std::floor(std::log10(smallest)) - 1.0f);
  const float rounded = std::ceil(smallest / unit) * unit;
  return fits(rounded) ? rounded : smallest;
}

// Steps that the thickness cannot take in single precision, or that would make more output
// thicknesses than a run may have. The step to blame is the minimum step when the run fails
// even with the widest ladder, otherwise the maximum step.
void checkLadder(const CalculationInputs& p, Refusals& refusals) {
  const float tmax = p.maxThickness;
  if (ladderFits(p.minStep, p.maxStep, tmax)) return;
  constexpr float kWidest = 1.0e30f;
  const bool minimumToBlame = !ladderFits(p.minStep, kWidest, tmax);
  const float smallest =
      minimumToBlame ? smallestFitting(p.minStep, tmax, [&](float step) { return ladderFits(step, kWidest, tmax); })
                     : smallestFitting(p.maxStep, kWidest,
                                       [&](float step) { return ladderFits(p.minStep, step, tmax); });
  refusals.add({minimumToBlame ? " minimum step (µg/cm²) =" : " maximum step (µg/cm²) =",
                minimumToBlame ? p.minStep : p.maxStep,
                " : the run would take more than 1000000 steps to the maximum thickness; it must be at least",
                smallest});
}

void checkUserFactors(const CalculationInputs& p, Refusals& refusals) {
  for (int i = 0; i < kReferenceEntries; ++i) {
    if (!(p.userFactor[i] >= 0.0f)) {
      refusals.add({" scale factor of ", kReferenceEntryNames[i], " =", p.userFactor[i], " : it must not be negative"});
    }
  }
}

// Values the parameter file could not hold so that it reads back: refused before the file is
// written, so that the next start can read it.
void checkParameterFields(const RunParameters& params, Refusals& refusals) {
  for (const UnholdableField& field : unholdableFields(params)) {
    refusals.add({" ", field.name, " =", field.value, " : the file holds ", field.range});
  }
}

}  // namespace

bool reviewedInputsAcceptable(const RunParameters& params, Console& console) {
  Refusals refusals(console);
  const CalculationInputs inputs = calculationInputs(params, CrossSectionSet{});
  checkModelInputs(inputs, refusals);
  checkTolerances(inputs, refusals);
  checkParameterFields(params, refusals);
  return refusals.noneMade();
}

bool parameterFileHolds(const RunParameters& params, Console& console) {
  Refusals refusals(console);
  checkParameterFields(params, refusals);
  return refusals.noneMade();
}

bool runInputsAcceptable(const CalculationInputs& inputs, Console& console) {
  Refusals refusals(console);
  checkModelInputs(inputs, refusals);
  const CalculationInputs& p = inputs;
  if (!(p.projectileCharge <= p.projectileZ)) {
    refusals.add({" incident charge =", p.projectileCharge, " : it must not exceed ZP =", p.projectileZ});
  }
  if (!(p.projectileMass > 0.0f)) {
    refusals.add({" projectile mass =", p.projectileMass, " : it must be positive"});
  }
  const bool stepsPositive = p.minStep > 0.0f && p.maxStep > 0.0f;
  if (!(p.minStep > 0.0f)) {
    refusals.add({" minimum step (µg/cm²) =", p.minStep, " : it must be positive"});
  }
  if (!(p.maxStep > 0.0f)) {
    refusals.add({" maximum step (µg/cm²) =", p.maxStep, " : it must be positive"});
  }
  if (stepsPositive && p.maxThickness > 0.0f) checkLadder(p, refusals);
  checkUserFactors(p, refusals);
  if (p.stopping.points.size() == 2) {
    // The straight stopping line through the two points divides by E2 - E1 and S2 - S1.
    const float E1 = p.stopping.points[0].energy, S1 = p.stopping.points[0].stoppingPower;
    const float E2 = p.stopping.points[1].energy, S2 = p.stopping.points[1].stoppingPower;
    if (E1 == E2) {
      refusals.add({" stopping power points: E1 =", E1, " equals E2 : they must differ"});
    }
    if (S1 == S2) {
      refusals.add({" stopping power points: S1 =", S1, " equals S2 : they must differ"});
    }
    if (E1 != E2 && S1 != S2) {
      // The refresh interval divides by the stopping power at the incident energy.
      const float stp = S1 + (p.energy - E1) * (S2 - S1) / (E2 - E1);
      if (stp == 0.0f) {
        refusals.add({" stopping power at the incident energy =", stp, " : it must not be 0"});
      }
    }
  }
  return refusals.noneMade();
}

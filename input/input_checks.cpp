#include "input/input_checks.h"

#include <initializer_list>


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

}  // namespace

bool modelInputsAcceptable(const CalculationInputs& inputs, Console& console) {
  Refusals refusals(console);
  checkModelInputs(inputs, refusals);
  return refusals.noneMade();
}

bool runInputsAcceptable(const CalculationInputs& inputs, Console& console) {
  Refusals refusals(console);
  checkModelInputs(inputs, refusals);
  const CalculationInputs& p = inputs;
  if (!(p.projectileCharge <= p.projectileZ)) {
    refusals.add({" incident charge =", p.projectileCharge, " : it must not exceed ZP =",
                  p.projectileZ});
  }
  if (!(p.projectileMass > 0.0f)) {
    refusals.add({" projectile mass =", p.projectileMass, " : it must be positive"});
  }
  if (!(p.minStep > 0.0f)) {
    refusals.add({" minimum step (µg/cm²) =", p.minStep, " : it must be positive"});
  }
  if (!(p.maxStep > 0.0f)) {
    refusals.add({" maximum step (µg/cm²) =", p.maxStep, " : it must be positive"});
  }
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

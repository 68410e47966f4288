#include "input/input_checks.h"

#include <initializer_list>

#include "text/console.h"

namespace {

constexpr const char* kStars = "**************************************************";

// Collects the refusals of one check: the first one opens a framed block on the console,
// then one free-form line per refused value; the end of the check closes the block.
class Refusals {
 public:
  void add(std::initializer_list<FieldValue> line) {
    if (count_++ == 0) {
      console().writeFree({" "});
      console().writeFree({kStars});
    }
    console().writeFree(line);
  }
  bool noneMade() const {
    if (count_ > 0) {
      console().writeFree({" try again with corrected values"});
      console().writeFree({kStars});
      console().writeFree({" "});
    }
    return count_ == 0;
  }

 private:
  int32_t count_ = 0;
};

void checkModelInputs(const RunParameters& p, Refusals& refusals) {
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

bool modelInputsAcceptable(const RunParameters& params) {
  Refusals refusals;
  checkModelInputs(params, refusals);
  return refusals.noneMade();
}

bool runInputsAcceptable(const RunParameters& params) {
  Refusals refusals;
  checkModelInputs(params, refusals);
  const RunParameters& p = params;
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
  if (p.stoppingCorrection != 0) {
    // The straight stopping line through the two points divides by E2 - E1 and S2 - S1.
    if (p.E1 == p.E2) {
      refusals.add({" stopping power points: E1 =", p.E1, " equals E2 : they must differ"});
    }
    if (p.S1 == p.S2) {
      refusals.add({" stopping power points: S1 =", p.S1, " equals S2 : they must differ"});
    }
    if (p.E1 != p.E2 && p.S1 != p.S2) {
      // The refresh interval divides by the stopping power at the incident energy.
      const float stp = p.S1 + (p.energy - p.E1) * (p.S2 - p.S1) / (p.E2 - p.E1);
      if (stp == 0.0f) {
        refusals.add({" stopping power at the incident energy =", stp, " : it must not be 0"});
      }
    }
  }
  return refusals.noneMade();
}

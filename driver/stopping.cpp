#include "driver/stopping.h"

#include <cmath>
#include <cstdint>

#include "crosssections/cross_sections.h"
#include "input/input_checks.h"

namespace {

// 10 raised to an integer power, as repeated multiplication (the reciprocal for a negative one).
float powerOfTen(int32_t n) {
  float p = 1.0f;
  for (int32_t i = 0; i < (n < 0 ? -n : n); ++i) p *= 10.0f;
  return n < 0 ? 1.0f / p : p;
}

void writeStoppingPowerRefusal(float stp, Console& console) {
  console.writeFree({" "});
  console.writeFree({" "});
  console.writeFree({" stp=", stp});
  console.writeFree({" problem with stopping power values, end of calculation"});
}

}  // namespace

float refreshInterval(float AP, float E, float stp) {
  const float r = std::log10(AP * E / stp);
  float P = powerOfTen(static_cast<int32_t>(r));
  if (r < 0.0f) P = P / 10.0f;
  const float m = AP * E / (stp * P);
  if (m <= 1.5f) return 5.0f * P;
  if (m <= 3.5f) return 10.0f * P;
  if (m < 7.0f) return 20.0f * P;
  return 50.0f * P;
}

float chargeSensitivity(float ZP, float erel) {
  const bool loose = erel > 1.0e-4f;
  if (ZP <= 20.0f) return loose ? 2.0f : 4.0f;
  if (ZP <= 40.0f) return loose ? 1.0f : 2.0f;
  return 1.0f;
}

std::optional<StoppingModel> setupStopping(const CalculationInputs& inputs, float E, Console& console) {
  StoppingModel model;
  model.cq = chargeSensitivity(inputs.projectileZ, inputs.erel);
  if (!inputs.stopping.followed()) {
    model.E0 = E;
    model.du = 1.0e9f;
    return model;
  }
  const StoppingPoint& first = inputs.stopping.points[0];
  const StoppingPoint& second = inputs.stopping.points[1];
  const float S1 = first.stoppingPower, S2 = second.stoppingPower, E1 = first.energy, E2 = second.energy;
  const float AP = inputs.projectileMass;
  model.k = (S2 - S1) / ((E2 - E1) * AP);
  model.E0 = (S2 * E1 - S1 * E2) / (S2 - S1);
  model.stp = S1 + (E - E1) * (S2 - S1) / (E2 - E1);
  // A zero stopping power would give an infinite thickness scale: refused like a negative one.
  if (!(model.stp > 0.0f)) {
    writeStoppingPowerRefusal(model.stp, console);
    return std::nullopt;
  }
  model.du = refreshInterval(AP, E, model.stp);
  return model;
}

bool refreshDue(float X, float Xu, float Qu, float Qmean, const StoppingModel& model) {
  return (X - Xu) / model.du >= 1.0f || std::fabs(Qmean - Qu) * model.cq >= 1.0f;
}

float energyAfter(float E, const StoppingModel& model, float dX) {
  return E + (model.E0 - E) * (1.0f - std::exp(-dX * model.k * 0.001f));
}

bool updateEnergy(float& E, const CalculationInputs& inputs, const StoppingModel& model, float dX,
                  PhysicsRecords& physics, ModelReports& reports) {
  E = energyAfter(E, model, dX);
  // The straight stopping line can carry the energy of a thick target down to zero and below;
  // the cross sections have no finite value there, so the calculation ends at that point.
  if (!(E >= kLowestEnergy)) {
    reports.console.writeFree({" "});
    reports.console.writeFree({" energy after the stopping-power correction E=", E, " (MeV/u)"});
    reports.console.writeFree({" the ions have practically stopped (E below 0.01 MeV/u), end of calculation"});
    return false;
  }
  computeCrossSections(E, physics.collision, physics.subshells, physics.crossSections, reports);
  reports.console.writeFree({"Radiative and Auger yields"});
  physics.decay = decayRates(inputs.projectileZ, E, inputs.targetMass, inputs.targetDensity, physics.atom,
                             physics.rates);
  convertToRateConstants(inputs, physics);
  return true;
}

float energyAt(float E, const StoppingModel& model, float X, float Xu) {
  return model.E0 + (E - model.E0) * std::exp(-model.k * (X - Xu) * 0.001f);
}

float finalEnergy(float E, const StoppingModel& model, float tmax, float X, float Xu) {
  if (model.du < tmax && X - Xu > 0.0f) return energyAt(E, model, X, Xu);
  return E;
}

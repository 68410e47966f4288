#include "driver/stopping.h"

#include <algorithm>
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

// The straight line of one table segment, as k and E0 of dE/dx = −k·(E − E0); a segment of
// constant stopping power S has k = 0 and loses S/AP MeV/u per mg/cm².
struct SegmentLine {
  float k;
  float E0;
  float S;  // stopping power of a constant segment
};

SegmentLine segmentLine(const StoppingPoint& low, const StoppingPoint& high, float AP) {
  const float S1 = low.stoppingPower, S2 = high.stoppingPower, E1 = low.energy, E2 = high.energy;
  if (S1 == S2) return {0.0f, 0.0f, S1};
  return {(S2 - S1) / ((E2 - E1) * AP), (S2 * E1 - S1 * E2) / (S2 - S1), 0.0f};
}

// The first row of the segment that holds E: the segment whose lower row lies below E (an
// energy on a row belongs to the segment below it, where the ion goes next).
size_t segmentBelow(const std::vector<StoppingPoint>& table, float E) {
  size_t i = table.size() - 2;
  while (i > 0 && table[i].energy >= E) --i;
  return i;
}

// The energy after dX µg/cm² on the table's lines: exactly within each segment, and from
// the segment's lower row on with the thickness that remains.
float tableEnergyAfter(float E, const StoppingModel& model, float dX) {
  float remaining = dX;
  for (;;) {
    const size_t i = segmentBelow(model.table, E);
    const SegmentLine line = segmentLine(model.table[i], model.table[i + 1], model.AP);
    const float after = line.k == 0.0f ? E - line.S * remaining * 0.001f / model.AP
                                       : E + (line.E0 - E) * (1.0f - std::exp(-remaining * line.k * 0.001f));
    const float lower = model.table[i].energy;
    if (i == 0 || after >= lower) return after;
    // The thickness to the segment's lower row, the rest on the next segment down.
    const float toLower = line.k == 0.0f ? (E - lower) * model.AP / (line.S * 0.001f)
                                         : -std::log((lower - line.E0) / (E - line.E0)) / (line.k * 0.001f);
    remaining = remaining - toLower;
    E = lower;
    if (!(remaining > 0.0f)) return E;
  }
}

void writeStoppingPowerRefusal(float stp, Console& console) {
  console.writeFree({" "});
  console.writeFree({" "});
  console.writeFree({" stp=", stp});
  console.writeFree({" problem with stopping power values, end of calculation"});
}

}  // namespace

float refreshInterval(float AP, float E, float stp) {
  // AP·E/stp beyond the float range gives an infinite logarithm, which no integer holds; ±40
  // keeps every float's power of ten and the cast defined.
  const float r = std::clamp(std::log10(AP * E / stp), -40.0f, 40.0f);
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
  const std::vector<StoppingPoint>& points = inputs.stopping.points;
  const float AP = inputs.projectileMass;
  // The line in force at the incident energy: the two points, or the table's segment of E.
  const size_t first = points.size() > 2 ? segmentBelow(points, E) : 0;
  const float S1 = points[first].stoppingPower, S2 = points[first + 1].stoppingPower;
  const float E1 = points[first].energy, E2 = points[first + 1].energy;
  if (points.size() > 2) {
    model.table = points;
    model.AP = AP;
    const SegmentLine line = segmentLine(points[first], points[first + 1], AP);
    model.k = line.k;
    model.E0 = line.E0;
  } else {
    model.k = (S2 - S1) / ((E2 - E1) * AP);
    model.E0 = (S2 * E1 - S1 * E2) / (S2 - S1);
  }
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
  if (!model.table.empty()) return tableEnergyAfter(E, model, dX);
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
  computeTargetCrossSections(E, inputs, physics, reports);
  reports.console.writeFree({"Radiative and Auger yields"});
  physics.decay = decayRates(inputs.projectileZ, E, inputs.targetMass, inputs.targetDensity, physics.atom,
                             physics.rates);
  convertToRateConstants(inputs, physics);
  return true;
}

float energyAt(float E, const StoppingModel& model, float X, float Xu) {
  if (!model.table.empty()) return tableEnergyAfter(E, model, X - Xu);
  return model.E0 + (E - model.E0) * std::exp(-model.k * (X - Xu) * 0.001f);
}

float finalEnergy(float E, const StoppingModel& model, float tmax, float X, float Xu) {
  if (model.du < tmax && X - Xu > 0.0f) return energyAt(E, model, X, Xu);
  return E;
}

#include "case/builtin_stopping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "case/strings.h"

namespace {

constexpr std::array<std::pair<EffectiveCharge, const char*>, 3> kChargeNames = {{
    {EffectiveCharge::kPierceBlann, "pierce-blann"},
    {EffectiveCharge::kHubert, "hubert"},
    {EffectiveCharge::kBare, "bare"},
}};

constexpr double kExitMargin = 0.9;  // the table's lowest energy, of the exit energy

// One segment of the table as the calculation follows it: S(E) = S_low + s (E − E_low) between
// its rows, and dE/dx = −S/A integrated exactly, so S falls as exp(−s x/A) (E linearly for s = 0).
struct ChordSegment {
  const StoppingTableRow& low;
  const StoppingTableRow& high;
  double A;

  double slope() const { return (high.stoppingPower - low.stoppingPower) / (high.energy - low.energy); }

  // The thickness from the upper row down to the lower one, mg/cm².
  double thickness() const {
    const double s = slope();
    if (s == 0.0) return (high.energy - low.energy) * A / low.stoppingPower;
    return A / s * std::log(high.stoppingPower / low.stoppingPower);
  }

  // The energy after x mg/cm² (no more than the segment's thickness) from the upper row.
  double energyAfter(double x) const {
    const double s = slope();
    if (s == 0.0) return high.energy - high.stoppingPower * x / A;
    return low.energy + (high.stoppingPower * std::exp(-s * x / A) - low.stoppingPower) / s;
  }
};

// The rows from `first` on, as the calculation reads them.
std::vector<StoppingPoint> calculationRows(const std::vector<StoppingTableRow>& rows, size_t first) {
  std::vector<StoppingPoint> points;
  for (size_t i = first; i < rows.size(); ++i) {
    points.push_back({static_cast<float>(rows[i].energy), static_cast<float>(rows[i].stoppingPower)});
  }
  return points;
}

}  // namespace

const char* effectiveChargeName(EffectiveCharge charge) {
  for (const auto& [value, name] : kChargeNames) {
    if (value == charge) return name;
  }
  return "";
}

std::optional<EffectiveCharge> effectiveChargeNamed(std::string_view name) {
  for (const auto& [value, known] : kChargeNames) {
    if (equalIgnoringCase(name, known)) return value;
  }
  return std::nullopt;
}

std::optional<StoppingCase> builtinStoppingCase(int32_t projectileZ, double projectileMass,
                                                const std::vector<TargetComponent>& target, EffectiveCharge charge) {
  StoppingOptions options;
  options.charge = charge;
  return stoppingCase({projectileZ, projectileMass}, target, options);
}

std::optional<BuiltinStopping> builtinStopping(const StoppingCase& stoppingCase, double incidentEnergy,
                                               double thickness) {
  if (!(thickness >= 0.0) || !std::isfinite(thickness) || !(incidentEnergy > 0.0) ||
      incidentEnergy > kHighestStoppingEnergy) {
    return std::nullopt;
  }
  // At or below the model's lowest energy the ion has no range left.
  if (incidentEnergy <= kLowestStoppingEnergy) {
    return BuiltinStopping{0.0, thickness == 0.0 ? std::optional<double>(incidentEnergy) : std::nullopt, {}};
  }
  const std::optional<std::vector<StoppingTableRow>> rows = stoppingTable(stoppingCase, incidentEnergy);
  if (!rows) return std::nullopt;
  const double A = stoppingCase.ion.A;
  BuiltinStopping result;
  // Down the chords from the incident energy: the range sums every segment's thickness; the exit
  // energy lies in the segment where the thickness runs out.
  size_t lowestKept = 0;
  for (size_t i = rows->size() - 1; i > 0; --i) {
    const ChordSegment chord{(*rows)[i - 1], (*rows)[i], A};
    const double before = result.range;
    result.range += chord.thickness();
    if (!result.exitEnergy && result.range >= thickness) {
      result.exitEnergy = chord.energyAfter(thickness - before);
    }
    if (result.exitEnergy && lowestKept == 0 && (*rows)[i - 1].energy <= kExitMargin * *result.exitEnergy) {
      lowestKept = i - 1;
    }
  }
  result.table = calculationRows(*rows, lowestKept);
  return result;
}

std::vector<StoppingPoint> wholeStoppingTable(const StoppingCase& stoppingCase, double incidentEnergy) {
  return calculationRows(stoppingTable(stoppingCase, incidentEnergy).value_or(std::vector<StoppingTableRow>{}), 0);
}

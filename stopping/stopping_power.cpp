/*
 * Answers stopping-power requests in two stages. stoppingCase checks the ion and the target and
 * fetches the element records; the case it returns can then be evaluated at many energies by
 * stoppingPower, which checks the energy alone. The single-element overload runs both stages on
 * each call. A refused input comes back as an empty optional.
 */
#include "stopping/stopping_power.h"

#include <cmath>

#include "stopping/stopping_model.h"

namespace {

bool isElement(int Z) { return Z >= 1 && Z <= 92; }

bool isModelEnergy(double E) { return E >= kLowestStoppingEnergy && E <= kHighestStoppingEnergy; }

// The element's record, with carbon's I of ICRU Report 90 (2016) when asked for.
ElementData targetElement(int Z, const StoppingOptions& options) {
  ElementData element = elementData(Z);
  if (Z == 6 && options.graphiteIcru90) element.I = 81.0;
  return element;
}

}  // namespace

std::optional<StoppingCase> stoppingCase(const Ion& ion, const std::vector<TargetComponent>& target,
                                         const StoppingOptions& options) {
  // Written as !(A > 0.0) so that NaN is refused too, which A <= 0.0 would let through.
  if (!isElement(ion.Z) || !(ion.A > 0.0) || !std::isfinite(ion.A) || target.empty()) return std::nullopt;
  double sum = 0.0;
  for (const TargetComponent& component : target) {
    if (!isElement(component.Z) || !(component.massFraction > 0.0) || !std::isfinite(component.massFraction)) {
      return std::nullopt;
    }
    sum += component.massFraction;
  }
  StoppingCase result{ion, {}, options.charge};
  for (const TargetComponent& component : target) {
    // Dividing by the sum makes the weights add up to 1: parts 1 and 3 become 0.25 and 0.75. The
    // checks above leave the sum positive.
    result.target.push_back({targetElement(component.Z, options), component.massFraction / sum});
  }
  return result;
}

std::optional<StoppingPower> stoppingPower(const StoppingCase& stoppingCase, double E) {
  if (!isModelEnergy(E)) return std::nullopt;
  return caseStopping(stoppingCase, E);
}

std::optional<StoppingPower> stoppingPower(const Ion& ion, int targetZ, double E, const StoppingOptions& options) {
  const std::optional<StoppingCase> checked = stoppingCase(ion, {{targetZ, 1.0}}, options);
  if (!checked) return std::nullopt;
  return stoppingPower(*checked, E);
}

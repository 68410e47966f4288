#include "stopping/energy_loss.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "stopping/stopping_model.h"

namespace {

constexpr double kLn10 = 2.30258509299404568402;
constexpr double kLogStep = kLn10 / 200.0;  // integration step in ln E
constexpr double kTableRowsPerDecade = 100.0;

// 4-point Gauss–Legendre nodes and weights on [−1, 1].
constexpr std::array<double, 4> kNodes = {-0.86113631159405257522, -0.33998104358485626480, 0.33998104358485626480,
                                          0.86113631159405257522};
constexpr std::array<double, 4> kWeights = {0.34785484513745385737, 0.65214515486254614263, 0.65214515486254614263,
                                            0.34785484513745385737};

bool isModelEnergy(double E) { return E >= kLowestStoppingEnergy && E <= kHighestStoppingEnergy; }

// dx/d(ln E) = A E / S(E): the thickness, mg/cm², per unit of ln E at u = ln E.
double thicknessPerLogEnergy(const StoppingCase& stoppingCase, double u) {
  const double E = std::exp(u);
  return E / energyLossPerU(caseStopping(stoppingCase, E).total(), stoppingCase.ion.A);
}

// The thickness over which the energy falls from e^high to e^low, one Gauss–Legendre rule.
double stepThickness(const StoppingCase& stoppingCase, double low, double high) {
  const double middle = 0.5 * (low + high), half = 0.5 * (high - low);
  double sum = 0.0;
  for (size_t i = 0; i < kNodes.size(); ++i) {
    sum += kWeights[i] * thicknessPerLogEnergy(stoppingCase, middle + half * kNodes[i]);
  }
  return half * sum;
}

// The thickness over which the energy falls from e^high to e^low, in equal steps of at most
// kLogStep.
double thicknessBetween(const StoppingCase& stoppingCase, double low, double high) {
  const int steps = std::max(1, static_cast<int>(std::ceil((high - low) / kLogStep)));
  const double h = (high - low) / steps;
  double thickness = 0.0;
  for (int i = 0; i < steps; ++i) thickness += stepThickness(stoppingCase, low + i * h, low + (i + 1) * h);
  return thickness;
}

// ln E inside the step [low, high] at which the thickness from e^high reaches `thickness`
// (no more than the step's): Newton's method on ∫_u^high dx/du' du' − thickness, whose
// derivative is −dx/du, kept inside the step.
double logEnergyWithinStep(const StoppingCase& stoppingCase, double low, double high, double thickness,
                           double stepTotal) {
  double u = high - (high - low) * thickness / stepTotal;
  for (int iteration = 0; iteration < 20; ++iteration) {
    const double excess = stepThickness(stoppingCase, u, high) - thickness;
    const double next = std::clamp(u + excess / thicknessPerLogEnergy(stoppingCase, u), low, high);
    const bool converged = std::fabs(next - u) <= 1.0e-13;
    u = next;
    if (converged) break;
  }
  return u;
}

}  // namespace

std::optional<double> csdaRange(const StoppingCase& stoppingCase, double E) {
  if (!isModelEnergy(E)) return std::nullopt;
  return thicknessBetween(stoppingCase, std::log(kLowestStoppingEnergy), std::log(E));
}

std::vector<std::optional<double>> csdaRanges(const StoppingCase& stoppingCase, const std::vector<double>& energies) {
  std::vector<size_t> rising(energies.size());
  std::iota(rising.begin(), rising.end(), size_t{0});
  std::sort(rising.begin(), rising.end(), [&energies](size_t a, size_t b) { return energies[a] < energies[b]; });
  std::vector<std::optional<double>> ranges(energies.size());
  double below = std::log(kLowestStoppingEnergy), rangeBelow = 0.0;
  for (const size_t i : rising) {
    if (!isModelEnergy(energies[i])) continue;
    const double u = std::log(energies[i]);
    rangeBelow += thicknessBetween(stoppingCase, below, u);
    below = u;
    ranges[i] = rangeBelow;
  }
  return ranges;
}

std::optional<Transmission> energyAfterThickness(const StoppingCase& stoppingCase, double E, double thickness) {
  if (!isModelEnergy(E) || !(thickness >= 0.0) || !std::isfinite(thickness)) return std::nullopt;
  if (thickness == 0.0) return Transmission{E, false};
  // Down from the incident energy step by step until the step holds the rest of the thickness.
  const double lowest = std::log(kLowestStoppingEnergy);
  double remaining = thickness;
  for (double high = std::log(E); high > lowest;) {
    const double low = std::max(lowest, high - kLogStep);
    const double step = stepThickness(stoppingCase, low, high);
    if (step >= remaining) {
      return Transmission{std::exp(logEnergyWithinStep(stoppingCase, low, high, remaining, step)), false};
    }
    remaining -= step;
    high = low;
  }
  return Transmission{kLowestStoppingEnergy, true};
}

std::optional<std::vector<StoppingTableRow>> stoppingTable(const StoppingCase& stoppingCase, double incidentEnergy,
                                                           double lowestEnergy) {
  if (!(lowestEnergy >= kLowestStoppingEnergy && lowestEnergy < incidentEnergy &&
        incidentEnergy <= kHighestStoppingEnergy)) {
    return std::nullopt;
  }
  const double span = std::log(incidentEnergy / lowestEnergy);
  const int segments = std::max(1, static_cast<int>(std::ceil(kTableRowsPerDecade * span / kLn10)));
  std::vector<StoppingTableRow> rows;
  rows.reserve(static_cast<size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    // The ends exactly: the table starts at the lowest energy and ends at the incident one.
    const double E = i == 0 ? lowestEnergy : i == segments ? incidentEnergy : lowestEnergy * std::exp(span * i / segments);
    rows.push_back({E, caseStopping(stoppingCase, E).total()});
  }
  return rows;
}

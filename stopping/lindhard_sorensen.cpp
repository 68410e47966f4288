#include "stopping/lindhard_sorensen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAlpha = 1.0 / 137.035999084;  // fine-structure constant, CODATA 2018

// The phase shifts δκ of κ = +k and κ = −k.
struct PhasePair {
  double plus;
  double minus;
};

// Exact Dirac–Coulomb phases of partial wave k for η = zα/β:
//   2δκ = arg(κ − iη/γ) − arg(ρ − iη) − 2 arg Γ(ρ + 1 + iη) + π(l − ρ),  ρ = √(k² − (αz)²),
// l = k for κ = k and k − 1 for κ = −k. k − ρ is formed as (αz)²/(k + ρ), free of cancellation.
PhasePair phases(int k, double alphaZ, double eta, double gamma) {
  const double kk = static_cast<double>(k);
  const double rho = std::sqrt(kk * kk - alphaZ * alphaZ);
  const double kMinusRho = alphaZ * alphaZ / (kk + rho);
  const double common = -std::atan2(-eta, rho) - 2.0 * argGamma(rho + 1.0, eta);
  // arg(k − iη/γ), and arg(−k − iη/γ) = −π − arg(k − iη/γ).
  const double argPlus = std::atan2(-eta / gamma, kk);
  return {0.5 * (argPlus + common + kPi * kMinusRho), 0.5 * (-kPi - argPlus + common + kPi * (kMinusRho - 1.0))};
}

double sinSquared(double x) {
  const double s = std::sin(x);
  return s * s;
}

// Partial sums of Σk [ ... − 1/k ] after each of the `ends` (rising), the β²/2 left out.
template <size_t n>
std::array<double, n> partialSums(double z, double beta, const std::array<int, n>& ends) {
  const double gamma = 1.0 / std::sqrt(1.0 - beta * beta);
  const double alphaZ = kAlpha * z;
  const double eta = alphaZ / beta;
  const double eta2 = eta * eta;
  std::array<double, n> sums{};
  double sum = 0.0;
  PhasePair previous{0.0, 0.0};  // k − 1; unused at k = 1, where its factor k − 1 is 0
  PhasePair current = phases(1, alphaZ, eta, gamma);
  size_t next = 0;
  for (int k = 1; k <= ends[n - 1]; ++k) {
    const PhasePair following = phases(k + 1, alphaZ, eta, gamma);
    const double kk = static_cast<double>(k);
    const double waves = (kk - 1.0) / (2.0 * kk - 1.0) * sinSquared(current.minus - previous.minus) +
                         (kk + 1.0) / (2.0 * kk + 1.0) * sinSquared(current.plus - following.plus) +
                         1.0 / (4.0 * kk * kk - 1.0) * sinSquared(current.minus - current.plus);
    sum += kk / eta2 * waves - 1.0 / kk;
    if (k == ends[next]) sums[next++] = sum;
    previous = current;
    current = following;
  }
  return sums;
}

// The sum extrapolated from the cut-offs N, 2N, 3N, 4N. The terms fall like k⁻²: the π(l − ρ)
// part of the phases differs from wave to wave by π(αz)²/(4k²) beside the Coulomb part's η/k,
// and their cross term leaves about παzβ/(2k²) (the source of the Mott term). The remainder after
// n terms therefore goes as a/n + b/n² + c/n³ + O(n⁻⁴); the cubic in 1/n through the four partial
// sums, taken at 1/n = 0, removes the first three powers.
double lindhardSorensenUncached(double z, double beta) {
  const double eta = kAlpha * z / beta;
  const int N = std::min(1000, std::max(8, 6 * static_cast<int>(std::ceil(eta))));
  const auto [p1, p2, p3, p4] = partialSums<4>(z, beta, {N, 2 * N, 3 * N, 4 * N});
  return (-p1 + 24.0 * p2 - 81.0 * p3 + 64.0 * p4) / 6.0 + 0.5 * beta * beta;
}

// The values last used by this thread: a stopping-power evaluation asks for the ion's charge at
// its velocity and for the proton's at the velocity and at 2 MeV/u (the join factor of proton
// stopping), the last one at every energy. The least recently used entry gives way.
struct CachedCorrection {
  double z = -1.0;
  double beta = -1.0;
  double value = 0.0;
  unsigned long long lastUse = 0;
};
thread_local std::array<CachedCorrection, 4> cache;
thread_local unsigned long long uses = 0;

}  // namespace

double argGamma(double x, double y) {
  // Γ(w) = Γ(w + n)/(w (w + 1) ... (w + n − 1)); each arg(w + j) is principal since Re > 0.
  double shift = 0.0;
  for (; x < 7.0; x += 1.0) shift += std::atan2(y, x);
  // Stirling: Im[(w − ½) ln w − w + 1/(12w) − 1/(360w³) + 1/(1260w⁵) − 1/(1680w⁷) + 1/(1188w⁹)];
  // the next term is below 10⁻¹² at |w| >= 7. 1/w = conj(w)/|w|², without a complex division.
  const double modulus2 = x * x + y * y;
  const std::complex<double> r(x / modulus2, -y / modulus2);
  const std::complex<double> r2 = r * r;
  const std::complex<double> series =
      r * (1.0 / 12.0 + r2 * (-1.0 / 360.0 + r2 * (1.0 / 1260.0 + r2 * (-1.0 / 1680.0 + r2 / 1188.0))));
  const double leading = (x - 0.5) * std::atan2(y, x) + 0.5 * y * std::log(modulus2) - y;
  return leading + series.imag() - shift;
}

double lindhardSorensen(double z, double beta) {
  if (!(z > 0.0)) return 0.0;  // no charge, no correction
  ++uses;
  for (CachedCorrection& entry : cache) {
    if (entry.z == z && entry.beta == beta) {
      entry.lastUse = uses;
      return entry.value;
    }
  }
  CachedCorrection& oldest = *std::min_element(
      cache.begin(), cache.end(), [](const CachedCorrection& a, const CachedCorrection& b) { return a.lastUse < b.lastUse; });
  oldest = {z, beta, lindhardSorensenUncached(z, beta), uses};
  return oldest.value;
}

double lindhardSorensenTruncated(double z, double beta, int kMax) {
  return partialSums<1>(z, beta, {kMax})[0] + 0.5 * beta * beta;
}

/*
 * Integrates the density over momentum transfer for one electron group and one energy transfer.
 * momentumIntegral finds the range and samples it through integrand, which evaluates density in
 * float and falls back to double when float does not hold the result. density joins the
 * exponential factors of continuum, a polynomial and a screening factor built from the group's A,
 * B and ZT. Because results are compared by their bits, the grouping of every product and sum
 * matters: an algebraically equal rearrangement can round differently.
 */
#pragma once
// The ionization densities and momentum-transfer integrals evaluated as written, everything at
// every point: the reference that the production code, which evaluates what does not depend on
// the momentum transfer once per energy transfer, must reproduce bit for bit.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ionization/subshell_ionization.h"

namespace reference {

// The polynomial's value and the sum of its terms' magnitudes.
template <typename Real>
struct Polynomial {
  Real value;
  Real magnitude;
};

template <typename Real>
Polynomial<Real> polynomial(ElectronGroup kind, Real Q, Real K) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2, Q5 = Q4 * Q;
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2, K5 = K4 * K;
  if (kind == kGroup2s) {
    const Real t4 = (Real(11) / Real(3) * K + Real(8) / Real(3)) * Q4;
    const Real t3 = (Real(14) / Real(3) * K2 + Real(6) * K + Real(41) / Real(24)) * Q3;
    const Real t2 = (Real(2) * K3 + Real(10) / Real(3) * K2 + Real(31) / Real(24) * K - Real(5) / Real(48)) * Q2;
    const Real t1 =
        (Real(1) / Real(3) * K4 + Real(2) / Real(3) * K3 + Real(41) / Real(120) * K2 - Real(47) / Real(3840)) * Q;
    const Real t0 = Real(1) / Real(3) * K5 + Real(2) / Real(3) * K4 + Real(11) / Real(24) * K3 +
                    Real(7) / Real(48) * K2 + Real(17) / Real(768) * K + Real(1) / Real(768);
    return {Q5 - t4 + t3 - t2 - t1 + t0, std::fabs(Q5) + std::fabs(t4) + std::fabs(t3) + std::fabs(t2) +
                                             std::fabs(t1) + std::fabs(t0)};
  }
  // No Q⁵ term here: the leading power is Q⁴, so over Δ⁵·Q, about Q¹¹, the 2p density falls as Q⁻⁷
  // where the others fall as Q⁻⁶.
  if (kind == kGroup2p) {
    const Real t4 = Real(9) / Real(4) * Q4;
    const Real t3 = (Real(3) * K + Real(3) / Real(4)) * Q3;
    const Real t2 = (Real(1) / Real(2) * K2 + Real(3) / Real(4) * K - Real(19) / Real(32)) * Q2;
    const Real t1 = (K3 + Real(113) / Real(60) * K2 + Real(41) / Real(48) * K + Real(107) / Real(960)) * Q;
    const Real t0 = Real(1) / Real(4) * K4 + Real(5) / Real(12) * K3 + Real(7) / Real(32) * K2 +
                    Real(3) / Real(64) * K + Real(11) / Real(3072);
    return {t4 - t3 - t2 + t1 + t0, std::fabs(t4) + std::fabs(t3) + std::fabs(t2) + std::fabs(t1) + std::fabs(t0)};
  }
  // Both n = 3 groups fall through to here and share one polynomial; 1s does not arrive because
  // density returns before calling this function.
  const Real t4 = (Real(11) / Real(3) * K + Real(43) / Real(27)) * Q4;
  const Real t3 = (Real(14) / Real(3) * K2 + Real(412) / Real(81) * K + Real(518) / Real(243)) * Q3;
  const Real t2 = (Real(2) * K3 + Real(122) / Real(27) * K2 + Real(310) / Real(81) * K + Real(442) / Real(729)) * Q2;
  const Real t1 = (-Real(1) / Real(3) * K4 + Real(4) / Real(27) * K3 + Real(290) / Real(243) * K2 +
                   Real(1460) / Real(2187) * K + Real(1943) / Real(19683)) * Q;
  const Real t0 = Real(1) / Real(3) * K5 + Real(71) / Real(81) * K4 + Real(62) / Real(81) * K3 +
                  Real(1790) / Real(6561) * K2 + Real(2431) / Real(59049) * K + Real(377) / Real(177147);
  return {Q5 - t4 + t3 - t2 + t1 + t0,
          std::fabs(Q5) + std::fabs(t4) + std::fabs(t3) + std::fabs(t2) + std::fabs(t1) + std::fabs(t0)};
}

// Φ and R of the continuum at K and Q.
template <typename Real>
std::array<Real, 2> continuum(Real n, Real K, Real Q) {
  if (K < Real(-0.001)) {
    const Real kappa = std::sqrt(std::fabs(K));
    const Real minus = Real(1) / n - kappa;
    const Real plus = Real(1) / n + kappa;
    return {std::pow((minus * minus + Q) / (plus * plus + Q), Real(1) / kappa), Real(1)};
  }
  if (K < Real(0)) {
    const Real kappa = std::sqrt(std::fabs(K));
    const Real plus = kappa + Real(1) / n;
    // The base of the power above equals 1 − (4κ/n)/(plus² + Q), whose 1/κ power tends to this
    // exponential as κ → 0, so nothing is divided by a vanishing κ.
    return {std::exp(-(Real(4) / n) / (plus * plus + Q)), Real(1)};
  }
  const Real shifted = Q - K + Real(1) / (n * n);
  if (K < Real(0.001)) return {std::exp(-(Real(4) / n) / shifted), Real(1)};
  const Real k = std::sqrt(K);
  // atan2 keeps the angle between 0 and π when shifted is negative, where atan of the quotient
  // would jump: n = 1, K = 2, Q = 0.5 gives shifted = −0.5 and an angle of about 1.75.
  return {std::exp(-(Real(2) / k) * std::atan2(Real(2) * k / n, shifted)),
          Real(1) - std::exp(-Real(6.283185307179586) / k)};
}

// The density at (W, Q) and whether Real holds it.
template <typename Real>
std::pair<Real, bool> density(const IonizationGroup& group, Real W, Real Q) {
  const Real n = static_cast<Real>(group.n);
  const Real n2 = n * n;
  const Real A = static_cast<Real>(group.A), B = static_cast<Real>(group.B), ZT = static_cast<Real>(group.ZT);
  const Real nucleus = Q / (Q + A);
  const Real shielded = A / (A + Q);
  // With Q = A = 1, B = 0.5 and ZT = 2 this is 0.25 + 0.5·0.75/2 = 0.4375.
  const Real G = nucleus * nucleus + B * (Real(1) - shielded * shielded) / ZT;
  const Real K = W - Real(1) / n2;
  const Real shifted = Q - K + Real(1) / n2;
  const Real delta = shifted * shifted + Real(4) * K / n2;
  const auto [phi, R] = continuum(n, K, Q);
  const Real delta2 = delta * delta;
  if (group.kind == kGroup1s) {
    const Real denominator = R * (delta2 * delta) * Q;
    const Real value = Real(128) * (Q + (K + Real(1)) / Real(3)) * phi * G / denominator;
    // The denominator needs its own check: a finite numerator over an infinite denominator gives
    // 0, which would pass as a finite density.
    return {value, std::isfinite(value) && std::isfinite(denominator)};
  }
  const Real delta5 = delta2 * delta2 * delta;
  const Polynomial<Real> P = polynomial(group.kind, Q, K);
  Real denominator;
  Real value;
  if (group.kind == kGroup2s) {
    denominator = R * delta5 * Q;
    value = Real(16) * P.value * phi * G / denominator;
  } else if (group.kind == kGroup2p) {
    denominator = Real(3) * R * delta5 * Q;
    value = Real(16) * P.value * phi * G / denominator;
  } else {
    denominator = Real(9) * R * delta5 * Q;
    value = Real(128) / Real(27) * P.value * phi * G / denominator;
  }
  // Rounding error, estimated as epsilon times the summed magnitudes, may reach 1 % of the result;
  // in float the terms may thus cancel to about 1/84000 of their size.
  const bool digitsKept = std::numeric_limits<Real>::epsilon() * P.magnitude <= Real(0.01) * std::fabs(P.value);
  return {value, std::isfinite(value) && std::isfinite(denominator) && digitsKept};
}

inline float integrand(const IonizationGroup& group, float W, float Q) {
  const auto [value, held] = density(group, W, Q);
  if (held) return value;
  return static_cast<float>(density(group, static_cast<double>(W), static_cast<double>(Q)).first);
}

inline float momentumIntegral(const IonizationGroup& group, float W) {
  const float Qmin = W * W / (4.0f * group.eta);
  const float F0 = integrand(group, W, Qmin);
  float range = Qmin;
  // A zero or NaN F0 skips the search, which divides by it, and leaves the interval [Qmin,
  // 2·Qmin].
  if (F0 > 0.0f) {
    float percent;
    do {
      range = 2.0f * range;
      // Rounding ends the search once the density is below half a percent of F0.
      percent = std::round(100.0f * integrand(group, W, range) / F0);
    } while (percent >= 1.0f);
  }
  // Entry 38 of the energy grid is 1000, so this scale puts X[38] at range, up to rounding.
  const float h = range / 1000.0f;
  std::array<float, kMomentumPoints> X;
  std::array<float, kMomentumPoints> Y;
  for (int32_t i = 0; i < kMomentumPoints; ++i) {
    X[i] = electronEnergyGrid[i] * h;
    Y[i] = integrand(group, W, Qmin + X[i]);
  }
  return trapezoid(Y.data(), X.data(), kMomentumPoints);
}

}  // namespace reference

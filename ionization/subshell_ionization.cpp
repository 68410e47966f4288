// Momentum-transfer integrals of the hydrogenic ionization densities.
#include "ionization/subshell_ionization.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "text/console.h"

const std::array<float, kElectronEnergies> electronEnergyGrid = {
    0.0f,      0.5f,      1.0f,      1.5f,      2.0f,      2.5f,      3.0f,      3.5f,
    4.0f,      5.0f,      6.0f,      7.0f,      8.0f,      9.0f,      10.0f,     15.0f,
    20.0f,     25.0f,     30.0f,     35.0f,     40.0f,     50.0f,     60.0f,     70.0f,
    80.0f,     90.0f,     100.0f,    150.0f,    200.0f,    250.0f,    300.0f,    350.0f,
    400.0f,    500.0f,    600.0f,    700.0f,    800.0f,    900.0f,    1000.0f,   1500.0f,
    2000.0f,   2500.0f,   3000.0f,   3500.0f,   4000.0f,   5000.0f,   6000.0f,   7000.0f,
    8000.0f,   9000.0f,   10000.0f,  15000.0f,  20000.0f,  30000.0f,  40000.0f,  50000.0f,
    70000.0f,  100000.0f, 150000.0f, 200000.0f, 300000.0f, 400000.0f, 500000.0f, 700000.0f,
    1.0e6f,    1.5e6f,    2.0e6f,    3.0e6f,    4.0e6f,    5.0e6f,    7.0e6f,    1.0e7f,
    2.0e7f};

float trapezoid(const float* Y, const float* X, int32_t N) {
  float sum = 0.0f;
  for (int32_t i = 0; i + 1 < N; ++i) sum += (X[i + 1] - X[i]) * (Y[i] + Y[i + 1]) / 2.0f;
  return sum;
}

namespace {

// The formulas below are written once for both precisions: float is the model's arithmetic,
// double only rescues a point that float cannot hold.

template <typename Real>
Real screening(Real A, Real B, Real ZT, Real Q) {
  const Real nucleus = Q / (Q + A);
  const Real shielded = A / (A + Q);
  return nucleus * nucleus + B * (Real(1) - shielded * shielded) / ZT;
}

// A density polynomial's value and the sum of the magnitudes of its terms in Q. Near the
// Bethe ridge (Q ≈ K) the terms cancel to a small fraction of their size.
template <typename Real>
struct PolynomialValue {
  Real value;
  Real magnitude;
};

template <typename Real>
PolynomialValue<Real> termsOf(Real value, std::initializer_list<Real> terms) {
  Real magnitude = Real(0);
  for (Real term : terms) magnitude += std::fabs(term);
  return {value, magnitude};
}

// 2s density polynomial in Q and K (exact coefficients, stored in Real).
template <typename Real>
PolynomialValue<Real> polynomial2s(Real Q, Real K) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2, Q5 = Q4 * Q;
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2, K5 = K4 * K;
  const Real t4 = (Real(11) / Real(3) * K + Real(8) / Real(3)) * Q4;
  const Real t3 = (Real(14) / Real(3) * K2 + Real(6) * K + Real(41) / Real(24)) * Q3;
  const Real t2 = (Real(2) * K3 + Real(10) / Real(3) * K2 + Real(31) / Real(24) * K - Real(5) / Real(48)) * Q2;
  const Real t1 = (Real(1) / Real(3) * K4 + Real(2) / Real(3) * K3 + Real(41) / Real(120) * K2 -
                   Real(47) / Real(3840)) * Q;
  const Real t0 = Real(1) / Real(3) * K5 + Real(2) / Real(3) * K4 + Real(11) / Real(24) * K3 +
                  Real(7) / Real(48) * K2 + Real(17) / Real(768) * K + Real(1) / Real(768);
  return termsOf(Q5 - t4 + t3 - t2 - t1 + t0, {Q5, t4, t3, t2, t1, t0});
}

// 2p density polynomial.
template <typename Real>
PolynomialValue<Real> polynomial2p(Real Q, Real K) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2;
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2;
  const Real t4 = Real(9) / Real(4) * Q4;
  const Real t3 = (Real(3) * K + Real(3) / Real(4)) * Q3;
  const Real t2 = (Real(1) / Real(2) * K2 + Real(3) / Real(4) * K - Real(19) / Real(32)) * Q2;
  const Real t1 = (K3 + Real(113) / Real(60) * K2 + Real(41) / Real(48) * K + Real(107) / Real(960)) * Q;
  const Real t0 = Real(1) / Real(4) * K4 + Real(5) / Real(12) * K3 + Real(7) / Real(32) * K2 +
                  Real(3) / Real(64) * K + Real(11) / Real(3072);
  return termsOf(t4 - t3 - t2 + t1 + t0, {t4, t3, t2, t1, t0});
}

// n = 3 density polynomial, shared by the 3s,p and 3d groups.
template <typename Real>
PolynomialValue<Real> polynomial3(Real Q, Real K) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2, Q5 = Q4 * Q;
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2, K5 = K4 * K;
  const Real t4 = (Real(11) / Real(3) * K + Real(43) / Real(27)) * Q4;
  const Real t3 = (Real(14) / Real(3) * K2 + Real(412) / Real(81) * K + Real(518) / Real(243)) * Q3;
  const Real t2 =
      (Real(2) * K3 + Real(122) / Real(27) * K2 + Real(310) / Real(81) * K + Real(442) / Real(729)) * Q2;
  const Real t1 = (-Real(1) / Real(3) * K4 + Real(4) / Real(27) * K3 + Real(290) / Real(243) * K2 +
                   Real(1460) / Real(2187) * K + Real(1943) / Real(19683)) * Q;
  const Real t0 = Real(1) / Real(3) * K5 + Real(71) / Real(81) * K4 + Real(62) / Real(81) * K3 +
                  Real(1790) / Real(6561) * K2 + Real(2431) / Real(59049) * K + Real(377) / Real(177147);
  return termsOf(Q5 - t4 + t3 - t2 + t1 + t0, {Q5, t4, t3, t2, t1, t0});
}

// The density, and whether Real holds it: no power of Δ (nor the product of the denominator)
// overflows, and the rounding of the polynomial's terms stays within 1 % of its value.
template <typename Real>
struct DensityValue {
  Real value;
  bool held;
};

template <typename Real>
struct Continuum {
  Real phi;
  Real R;
};

// Φ and R by the value of K; below K = 0 the analytic continuation into the bound-like region.
template <typename Real>
Continuum<Real> continuum(Real n, Real K, Real Q) {
  if (K < Real(-0.001)) {
    const Real kappa = std::sqrt(std::fabs(K));
    const Real minus = Real(1) / n - kappa;
    const Real plus = Real(1) / n + kappa;
    return {std::pow((minus * minus + Q) / (plus * plus + Q), Real(1) / kappa), Real(1)};
  }
  if (K < Real(0)) {
    const Real kappa = std::sqrt(std::fabs(K));
    const Real plus = kappa + Real(1) / n;
    return {std::exp(-(Real(4) / n) / (plus * plus + Q)), Real(1)};
  }
  const Real shifted = Q - K + Real(1) / (n * n);
  if (K < Real(0.001)) return {std::exp(-(Real(4) / n) / shifted), Real(1)};
  const Real k = std::sqrt(K);
  return {std::exp(-(Real(2) / k) * std::atan2(Real(2) * k / n, shifted)),
          Real(1) - std::exp(-Real(6.283185307179586) / k)};
}

template <typename Real>
DensityValue<Real> density(const IonizationGroup& group, Real W, Real Q) {
  const Real n = static_cast<Real>(group.n);
  const Real n2 = n * n;
  const Real G = screening(static_cast<Real>(group.A), static_cast<Real>(group.B),
                           static_cast<Real>(group.ZT), Q);
  const Real K = W - Real(1) / n2;
  const Real shifted = Q - K + Real(1) / n2;
  const Real delta = shifted * shifted + Real(4) * K / n2;
  const Continuum<Real> c = continuum(n, K, Q);
  const Real phi = c.phi;
  const Real R = c.R;

  const Real delta2 = delta * delta;
  if (group.kind == kGroup1s) {
    const Real denominator = R * (delta2 * delta) * Q;
    const Real value = Real(128) * (Q + (K + Real(1)) / Real(3)) * phi * G / denominator;
    return {value, std::isfinite(value) && std::isfinite(denominator)};
  }
  const Real delta5 = delta2 * delta2 * delta;
  PolynomialValue<Real> P;
  Real denominator;
  Real value;
  switch (group.kind) {
    case kGroup2s:
      P = polynomial2s(Q, K);
      denominator = R * delta5 * Q;
      value = Real(16) * P.value * phi * G / denominator;
      break;
    case kGroup2p:
      P = polynomial2p(Q, K);
      denominator = Real(3) * R * delta5 * Q;
      value = Real(16) * P.value * phi * G / denominator;
      break;
    default:
      P = polynomial3(Q, K);
      denominator = Real(9) * R * delta5 * Q;
      value = Real(128) / Real(27) * P.value * phi * G / denominator;
      break;
  }
  const bool digitsKept =
      std::numeric_limits<Real>::epsilon() * P.magnitude <= Real(0.01) * std::fabs(P.value);
  return {value, std::isfinite(value) && std::isfinite(denominator) && digitsKept};
}

}  // namespace

float screeningFactor(float A, float B, float ZT, float Q) { return screening(A, B, ZT, Q); }

ContinuumFactors continuumFactors(int32_t n, float K, float Q) {
  const Continuum<float> c = continuum(static_cast<float>(n), K, Q);
  return {c.phi, c.R};
}

float ionizationIntegrand(const IonizationGroup& group, float W, float Q) {
  const DensityValue<float> single = density(group, W, Q);
  if (single.held) return single.value;
  // Far from threshold the powers of Δ leave the float range while the density may not, and
  // far up the Bethe ridge the polynomial's terms cancel beyond single precision.
  return static_cast<float>(density(group, static_cast<double>(W), static_cast<double>(Q)).value);
}

float momentumRange(const IonizationGroup& group, float W, float Qmin) {
  const float F0 = ionizationIntegrand(group, W, Qmin);
  // Without a positive F0 the ratio means nothing: the range stays Qmin.
  float range = Qmin;
  if (F0 > 0.0f) {
    float percent;
    do {
      range = 2.0f * range;
      percent = std::round(100.0f * ionizationIntegrand(group, W, range) / F0);
    } while (percent >= 1.0f);
  }
  return range;
}

namespace {

constexpr const char* kGroupLines[kElectronGroups] = {"1s ionization", "2s ionization", "2p ionization",
                                                      "3s,p ionization", "3d ionization"};

// The momentum-transfer integral at one energy transfer, over [Qmin, Qmin + Q′].
float momentumIntegral(const IonizationGroup& group, float W) {
  const float Qmin = W * W / (4.0f * group.eta);
  const float h = momentumRange(group, W, Qmin) / 1000.0f;
  std::array<float, kMomentumPoints> X;
  std::array<float, kMomentumPoints> Y;
  for (int32_t i = 0; i < kMomentumPoints; ++i) {
    X[i] = electronEnergyGrid[i] * h;
    Y[i] = ionizationIntegrand(group, W, Qmin + X[i]);
  }
  return trapezoid(Y.data(), X.data(), kMomentumPoints);
}

}  // namespace

void subshellIonization(const IonizationGroup& group, std::span<const float> W, std::span<float> D,
                        Console& console) {
  console.writeFree({kGroupLines[group.kind]});
  for (size_t j = 0; j < W.size(); ++j) D[j] = momentumIntegral(group, W[j]);
}

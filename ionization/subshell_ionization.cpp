// Momentum-transfer integrals of the hydrogenic ionization densities.
#include "ionization/subshell_ionization.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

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

// The coefficients of Q⁴ .. Q⁰ of a density polynomial, which depend on K alone (exact
// fractions, stored in Real); the terms are t4 = c4·Q⁴ .. t0 = c0.
template <typename Real>
struct PolynomialCoefficients {
  Real c4, c3, c2, c1, c0;
};

// 2s density polynomial in Q and K.
template <typename Real>
PolynomialCoefficients<Real> coefficients2s(Real K) {
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2, K5 = K4 * K;
  return {Real(11) / Real(3) * K + Real(8) / Real(3),
          Real(14) / Real(3) * K2 + Real(6) * K + Real(41) / Real(24),
          Real(2) * K3 + Real(10) / Real(3) * K2 + Real(31) / Real(24) * K - Real(5) / Real(48),
          Real(1) / Real(3) * K4 + Real(2) / Real(3) * K3 + Real(41) / Real(120) * K2 - Real(47) / Real(3840),
          Real(1) / Real(3) * K5 + Real(2) / Real(3) * K4 + Real(11) / Real(24) * K3 + Real(7) / Real(48) * K2 +
              Real(17) / Real(768) * K + Real(1) / Real(768)};
}
template <typename Real>
PolynomialValue<Real> polynomial2s(const PolynomialCoefficients<Real>& c, Real Q) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2, Q5 = Q4 * Q;
  const Real t4 = c.c4 * Q4, t3 = c.c3 * Q3, t2 = c.c2 * Q2, t1 = c.c1 * Q, t0 = c.c0;
  return termsOf(Q5 - t4 + t3 - t2 - t1 + t0, {Q5, t4, t3, t2, t1, t0});
}

// 2p density polynomial.
template <typename Real>
PolynomialCoefficients<Real> coefficients2p(Real K) {
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2;
  return {Real(9) / Real(4),
          Real(3) * K + Real(3) / Real(4),
          Real(1) / Real(2) * K2 + Real(3) / Real(4) * K - Real(19) / Real(32),
          K3 + Real(113) / Real(60) * K2 + Real(41) / Real(48) * K + Real(107) / Real(960),
          Real(1) / Real(4) * K4 + Real(5) / Real(12) * K3 + Real(7) / Real(32) * K2 + Real(3) / Real(64) * K +
              Real(11) / Real(3072)};
}
template <typename Real>
PolynomialValue<Real> polynomial2p(const PolynomialCoefficients<Real>& c, Real Q) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2;
  const Real t4 = c.c4 * Q4, t3 = c.c3 * Q3, t2 = c.c2 * Q2, t1 = c.c1 * Q, t0 = c.c0;
  return termsOf(t4 - t3 - t2 + t1 + t0, {t4, t3, t2, t1, t0});
}

// n = 3 density polynomial, shared by the 3s,p and 3d groups.
template <typename Real>
PolynomialCoefficients<Real> coefficients3(Real K) {
  const Real K2 = K * K, K3 = K2 * K, K4 = K2 * K2, K5 = K4 * K;
  return {Real(11) / Real(3) * K + Real(43) / Real(27),
          Real(14) / Real(3) * K2 + Real(412) / Real(81) * K + Real(518) / Real(243),
          Real(2) * K3 + Real(122) / Real(27) * K2 + Real(310) / Real(81) * K + Real(442) / Real(729),
          -Real(1) / Real(3) * K4 + Real(4) / Real(27) * K3 + Real(290) / Real(243) * K2 +
              Real(1460) / Real(2187) * K + Real(1943) / Real(19683),
          Real(1) / Real(3) * K5 + Real(71) / Real(81) * K4 + Real(62) / Real(81) * K3 +
              Real(1790) / Real(6561) * K2 + Real(2431) / Real(59049) * K + Real(377) / Real(177147)};
}
template <typename Real>
PolynomialValue<Real> polynomial3(const PolynomialCoefficients<Real>& c, Real Q) {
  const Real Q2 = Q * Q, Q3 = Q2 * Q, Q4 = Q2 * Q2, Q5 = Q4 * Q;
  const Real t4 = c.c4 * Q4, t3 = c.c3 * Q3, t2 = c.c2 * Q2, t1 = c.c1 * Q, t0 = c.c0;
  return termsOf(Q5 - t4 + t3 - t2 + t1 + t0, {Q5, t4, t3, t2, t1, t0});
}

// The density, and whether Real holds it: no power of Δ (nor the product of the denominator)
// overflows, and the rounding of the polynomial's terms stays within 1 % of its value.
template <typename Real>
struct DensityValue {
  Real value;
  bool held;
};

// The regions of K with their own form of Φ.
enum class Region { DeepBound, Bound, Threshold, Open };

// Φ and R by the value of K, with what does not depend on Q evaluated once; below K = 0 the
// analytic continuation into the bound-like region. phi takes Q and Q − K + 1/n², phiIn the
// region as well, known to the caller.
template <typename Real>
class Continuum {
 public:
  Continuum(Real n, Real K) {
    if (K < Real(-0.001)) {
      region_ = Region::DeepBound;
      const Real kappa = std::sqrt(std::fabs(K));
      const Real minus = Real(1) / n - kappa;
      const Real plus = Real(1) / n + kappa;
      minus2_ = minus * minus;
      plus2_ = plus * plus;
      exponent_ = Real(1) / kappa;
    } else if (K < Real(0)) {
      region_ = Region::Bound;
      const Real kappa = std::sqrt(std::fabs(K));
      const Real plus = kappa + Real(1) / n;
      plus2_ = plus * plus;
      exponent_ = -(Real(4) / n);
    } else if (K < Real(0.001)) {
      region_ = Region::Threshold;
      exponent_ = -(Real(4) / n);
    } else {
      region_ = Region::Open;
      const Real k = std::sqrt(K);
      exponent_ = -(Real(2) / k);
      twoKOverN_ = Real(2) * k / n;
      R = Real(1) - std::exp(-Real(6.283185307179586) / k);
    }
  }

  template <Region kRegion>
  Real phiIn(Real Q, Real shifted) const {
    if constexpr (kRegion == Region::DeepBound) {
      return std::pow((minus2_ + Q) / (plus2_ + Q), exponent_);
    } else if constexpr (kRegion == Region::Bound) {
      return std::exp(exponent_ / (plus2_ + Q));
    } else if constexpr (kRegion == Region::Threshold) {
      return std::exp(exponent_ / shifted);
    } else {
      return std::exp(exponent_ * std::atan2(twoKOverN_, shifted));
    }
  }

  Real phi(Real Q, Real shifted) const {
    switch (region_) {
      case Region::DeepBound:
        return phiIn<Region::DeepBound>(Q, shifted);
      case Region::Bound:
        return phiIn<Region::Bound>(Q, shifted);
      case Region::Threshold:
        return phiIn<Region::Threshold>(Q, shifted);
      case Region::Open:
        break;
    }
    return phiIn<Region::Open>(Q, shifted);
  }

  Region region() const { return region_; }

  Real R = Real(1);

 private:
  Region region_;
  Real minus2_ = Real(0), plus2_ = Real(0), exponent_ = Real(0), twoKOverN_ = Real(0);
};

// The density of a group at one energy transfer W as a function of Q; what does not depend
// on Q is evaluated once, with the operations of the formula.
template <typename Real>
class Density {
 public:
  Density(const IonizationGroup& group, Real W)
      : kind_(group.kind),
        A_(static_cast<Real>(group.A)),
        B_(static_cast<Real>(group.B)),
        ZT_(static_cast<Real>(group.ZT)),
        n2_(static_cast<Real>(group.n) * static_cast<Real>(group.n)),
        inverseN2_(Real(1) / n2_),
        K_(W - inverseN2_),
        fourKOverN2_(Real(4) * K_ / n2_),
        continuum_(static_cast<Real>(group.n), K_) {
    switch (kind_) {
      case kGroup1s:
        oneThirdKPlusOne_ = (K_ + Real(1)) / Real(3);
        break;
      case kGroup2s:
        coefficients_ = coefficients2s(K_);
        break;
      case kGroup2p:
        coefficients_ = coefficients2p(K_);
        RFactor_ = Real(3) * continuum_.R;
        break;
      default:
        coefficients_ = coefficients3(K_);
        RFactor_ = Real(9) * continuum_.R;
        break;
    }
  }

  // The density of the group kind kKind (3s,p and 3d alike) in the region of K, kRegion;
  // both are the record's own (dispatch). It is valueWith(Q, phiIn(Q)): Φ, the one factor
  // that calls the mathematical library, apart, so that a caller can take Φ at many points
  // before the rest of their arithmetic.
  template <ElectronGroup kKind, Region kRegion>
  DensityValue<Real> atIn(Real Q) const {
    return valueWith<kKind>(Q, phiIn<kRegion>(Q));
  }

  template <Region kRegion>
  Real phiIn(Real Q) const {
    return continuum_.template phiIn<kRegion>(Q, Q - K_ + inverseN2_);
  }

  template <ElectronGroup kKind>
  DensityValue<Real> valueWith(Real Q, Real phi) const {
    const Real G = screening(A_, B_, ZT_, Q);
    const Real shifted = Q - K_ + inverseN2_;
    const Real delta = shifted * shifted + fourKOverN2_;
    const Real R = continuum_.R;

    const Real delta2 = delta * delta;
    if constexpr (kKind == kGroup1s) {
      const Real denominator = R * (delta2 * delta) * Q;
      const Real value = Real(128) * (Q + oneThirdKPlusOne_) * phi * G / denominator;
      // Both tests taken (& rather than &&): no branch, so that a loop over points vectorises.
      return {value, (std::isfinite(value) & std::isfinite(denominator)) != 0};
    } else {
      const Real delta5 = delta2 * delta2 * delta;
      PolynomialValue<Real> P;
      Real denominator;
      Real value;
      if constexpr (kKind == kGroup2s) {
        P = polynomial2s(coefficients_, Q);
        denominator = R * delta5 * Q;
        value = Real(16) * P.value * phi * G / denominator;
      } else if constexpr (kKind == kGroup2p) {
        P = polynomial2p(coefficients_, Q);
        denominator = RFactor_ * delta5 * Q;
        value = Real(16) * P.value * phi * G / denominator;
      } else {
        P = polynomial3(coefficients_, Q);
        denominator = RFactor_ * delta5 * Q;
        value = Real(128) / Real(27) * P.value * phi * G / denominator;
      }
      const bool digitsKept =
          std::numeric_limits<Real>::epsilon() * P.magnitude <= Real(0.01) * std::fabs(P.value);
      return {value, (std::isfinite(value) & std::isfinite(denominator) & digitsKept) != 0};
    }
  }

  DensityValue<Real> at(Real Q) const {
    return dispatch([&]<ElectronGroup kKind, Region kRegion>() { return atIn<kKind, kRegion>(Q); });
  }

  // visit.template operator()<kind, region>() with the record's density form (3d as 3s,p)
  // and region of K as constants.
  template <typename Visit>
  auto dispatch(Visit visit) const {
    switch (kind_) {
      case kGroup1s:
        return inRegion<kGroup1s>(visit);
      case kGroup2s:
        return inRegion<kGroup2s>(visit);
      case kGroup2p:
        return inRegion<kGroup2p>(visit);
      default:
        return inRegion<kGroup3sp>(visit);
    }
  }

 private:
  template <ElectronGroup kKind, typename Visit>
  auto inRegion(Visit visit) const {
    switch (continuum_.region()) {
      case Region::DeepBound:
        return visit.template operator()<kKind, Region::DeepBound>();
      case Region::Bound:
        return visit.template operator()<kKind, Region::Bound>();
      case Region::Threshold:
        return visit.template operator()<kKind, Region::Threshold>();
      case Region::Open:
        break;
    }
    return visit.template operator()<kKind, Region::Open>();
  }

  ElectronGroup kind_;
  Real A_, B_, ZT_;
  Real n2_;
  Real inverseN2_;  // 1/n²
  Real K_;
  Real fourKOverN2_;  // 4K/n², the Q-free term of Δ
  Continuum<Real> continuum_;
  Real oneThirdKPlusOne_ = Real(0);           // (K + 1)/3 of the 1s density
  PolynomialCoefficients<Real> coefficients_{};  // of the 2s, 2p and n = 3 polynomials
  Real RFactor_ = Real(0);                    // 3R (2p) and 9R (n = 3) of the denominators
};

// The density at one energy transfer W: in float, or in double at a point that float cannot
// hold. Far from threshold the powers of Δ leave the float range while the density may not,
// and far up the Bethe ridge the polynomial's terms cancel beyond single precision.
class DensityAtEnergy {
 public:
  DensityAtEnergy(const IonizationGroup& group, float W) : group_(group), W_(W), single_(group, W) {}

  float operator()(float Q) {
    const DensityValue<float> single = single_.at(Q);
    return single.held ? single.value : inDouble(Q);
  }

  // operator() with the density's form and region (Density::dispatch) as constants.
  template <ElectronGroup kKind, Region kRegion>
  float in(float Q) {
    const DensityValue<float> single = single_.template atIn<kKind, kRegion>(Q);
    return single.held ? single.value : inDouble(Q);
  }

  // operator() at the points Q[0 .. count-1] (count at most kMomentumPoints), into D, with the
  // density's form and region (Density::dispatch) as constants: first Φ at every point, then
  // the rest of the arithmetic, which calls nothing and is vectorised (each point gets its own
  // operations in their order, none fused), then the points that float does not hold.
  template <ElectronGroup kKind, Region kRegion>
  void at(const float* Q, int32_t count, float* D) {
    std::array<float, kMomentumPoints> phi;
    std::array<int32_t, kMomentumPoints> held;
    for (int32_t i = 0; i < count; ++i) phi[i] = single_.template phiIn<kRegion>(Q[i]);
    for (int32_t i = 0; i < count; ++i) {
      const DensityValue<float> single = single_.template valueWith<kKind>(Q[i], phi[i]);
      D[i] = single.value;
      held[i] = single.held ? 1 : 0;
    }
    for (int32_t i = 0; i < count; ++i) {
      if (held[i] == 0) D[i] = inDouble(Q[i]);
    }
  }

  const Density<float>& single() const { return single_; }

 private:
  float inDouble(float Q) {
    if (!double_) double_.emplace(group_, static_cast<double>(W_));
    return static_cast<float>(double_->at(static_cast<double>(Q)).value);
  }

  const IonizationGroup& group_;
  float W_;
  Density<float> single_;
  std::optional<Density<double>> double_;
};

// momentumRange with the density at Qmin, F0, already known; the density's form and region
// are chosen once.
float momentumRangeFrom(DensityAtEnergy& density, float Qmin, float F0) {
  // Without a positive F0 the ratio means nothing: the range stays Qmin.
  float range = Qmin;
  if (F0 > 0.0f) {
    density.single().dispatch([&]<ElectronGroup kKind, Region kRegion>() {
      // The percentage rounds to 1 or more exactly when it is at least 0.5.
      float percent;
      do {
        range = 2.0f * range;
        percent = 100.0f * density.in<kKind, kRegion>(range) / F0;
      } while (percent >= 0.5f);
    });
  }
  return range;
}

}  // namespace

float screeningFactor(float A, float B, float ZT, float Q) { return screening(A, B, ZT, Q); }

ContinuumFactors continuumFactors(int32_t n, float K, float Q) {
  const auto N = static_cast<float>(n);
  const Continuum<float> c(N, K);
  return {c.phi(Q, Q - K + 1.0f / (N * N)), c.R};
}

float ionizationIntegrand(const IonizationGroup& group, float W, float Q) { return DensityAtEnergy(group, W)(Q); }

float momentumRange(const IonizationGroup& group, float W, float Qmin) {
  DensityAtEnergy density(group, W);
  return momentumRangeFrom(density, Qmin, density(Qmin));
}

namespace {

constexpr const char* kGroupLines[kElectronGroups] = {"1s ionization", "2s ionization", "2p ionization",
                                                      "3s,p ionization", "3d ionization"};

// The momentum-transfer integral at one energy transfer, over [Qmin, Qmin + Q′].
float momentumIntegral(const IonizationGroup& group, float W) {
  const float Qmin = W * W / (4.0f * group.eta);
  DensityAtEnergy density(group, W);
  const float F0 = density(Qmin);
  const float h = momentumRangeFrom(density, Qmin, F0) / 1000.0f;
  std::array<float, kMomentumPoints> X;
  std::array<float, kMomentumPoints> Q;
  std::array<float, kMomentumPoints> Y;
  for (int32_t i = 0; i < kMomentumPoints; ++i) {
    X[i] = electronEnergyGrid[i] * h;
    Q[i] = Qmin + X[i];
  }
  // The first point is Qmin itself (X = 0 unless h is not finite), where F0 was taken.
  Y[0] = X[0] == 0.0f ? F0 : density(Q[0]);
  // The other points with the density's form and region chosen once.
  density.single().dispatch([&]<ElectronGroup kKind, Region kRegion>() {
    density.at<kKind, kRegion>(Q.data() + 1, kMomentumPoints - 1, Y.data() + 1);
  });
  return trapezoid(Y.data(), X.data(), kMomentumPoints);
}

}  // namespace

void subshellIonization(const IonizationGroup& group, std::span<const float> W, std::span<float> D,
                        Console& console) {
  console.writeFree({kGroupLines[group.kind]});
  for (size_t j = 0; j < W.size(); ++j) D[j] = momentumIntegral(group, W[j]);
}

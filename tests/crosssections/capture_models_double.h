#pragma once
// Independent double-precision evaluation of the two capture models, written straight from the
// physics formulas (no shared code with the single-precision implementation), so that the
// tests compare against a second computation rather than a restatement.
#include <algorithm>
#include <array>
#include <cmath>

namespace doublemodel {

struct Projectile {
  double ZP, y1s, y2, y3;
};

inline constexpr double kPi = 3.14159265358979323846;

// σ1, σ2, σ3 of mechanical capture, 10⁻²⁰ cm².
inline std::array<double, 3> mec(const Projectile& p, double ZT, double E) {
  const double alpha = 0.0072973529, a02 = 2800.0;
  const double gamma = 1.0 + E / 931.5;
  const double beta = std::sqrt(1.0 - 1.0 / (gamma * gamma));
  const double w = alpha / beta, a = (gamma - 1.0) / (gamma + 1.0), s = std::sqrt(a);
  const double g = gamma / (gamma + 1.0);

  const int M = ZT < 3 ? 1 : (ZT < 19 ? 2 : 3);
  const double NT[3] = {2.0, ZT >= 10 ? 8.0 : ZT - 2.0, ZT >= 28 ? 18.0 : ZT - 10.0};
  const double vt[3] = {ZT - 0.3, (ZT - 0.35 * NT[1] - 1.7) / 2.0, (ZT - 0.35 * NT[2] - 8.8) / 3.0};
  const double vp[3] = {p.ZP - 0.15 * std::max(0.0, p.y1s - 1.0),
                        (p.ZP - 0.85 * p.y1s - 0.35 * std::max(0.0, p.y2 - 1.0)) / 2.0,
                        (p.ZP - 0.85 * p.y2 - p.y1s - 0.35 * std::max(0.0, p.y3 - 1.0)) / 3.0};
  std::array<double, 3> sigma{};
  for (int n = 1; n <= 3; ++n) {
    for (int m = 1; m <= M; ++m) {
      const double f = (n == 1 && m == 1) ? 1.0 : 1.16;
      const double l = std::min(vp[n - 1], vt[m - 1]), h = std::max(vp[n - 1], vt[m - 1]);
      const double H = f * h;
      const double q = (std::sqrt(1.0 - std::pow(alpha * l, 2)) / gamma -
                        std::sqrt(1.0 - std::pow(alpha * h, 2))) / (alpha * beta);
      const double nu = w * H;
      const double P = 128.0 / 5.0 * kPi * a02 * w * w * (gamma + 1.0) / (gamma * gamma) *
                       std::pow(l * h / (h * h + q * q), 5);
      // Double precision holds e^(πν) over the whole range the tests use.
      const double X = 2.0 * kPi * nu * std::exp(2.0 * nu * std::atan(q / h)) /
                       (2.0 * std::sinh(kPi * nu));
      const double B = 1.0 + nu * nu / 6.0 + 5.0 * nu * q / (4.0 * h) +
                       5.0 * nu * nu * q * q / (12.0 * h * h);
      const double I = std::trunc(5.0 * a * g * H / (8.0 * h) + a * nu * nu / 4.0 +
                                  5.0 * a * a / 16.0 - a) +
                       std::trunc(5.0 * nu * nu * a * a / 48.0);
      const double R = 5.0 * kPi * alpha * s * (l + h) * (1.0 - a / 2.0) / 18.0 -
                       5.0 * alpha * s * h * nu * (1.0 - a / 2.0) / 8.0 -
                       5.0 * kPi * alpha * s * g * l * H / (18.0 * h) +
                       5.0 * kPi * alpha * s * g * g * l * H * H / (28.0 * h * h) -
                       5.0 * kPi * alpha * s * g * H * (l - a * l + h) / (28.0 * h);
      sigma[n - 1] += NT[m - 1] * n * n * P * X * (I + B + R);
    }
  }
  return sigma;
}

// Dirac binding energy (eV) of a level with principal number n and j = 1/2 (k = 1) or
// j = 3/2 (k = 2) for a reduced charge x = Z/137.036, from the Dirac energy formula.
inline double diracBinding(double x, int n, int k) {
  const double mc2 = 511003.4;
  const double gammaK = std::sqrt(k * k - x * x);
  const double nr = n - k;  // radial quantum number
  return mc2 * (1.0 - 1.0 / std::sqrt(1.0 + std::pow(x / (nr + gammaK), 2)));
}

// Stobbe photoionization factor without its prefactor: e^(−4nη·arccot η)/(1 − e^(−2πnη)).
inline double stobbeTail(double eta, int n) {
  return std::exp(-4.0 * n * eta * std::atan(1.0 / eta)) / (1.0 - std::exp(-2.0 * kPi * n * eta));
}

// R1s, R2s, R2p of radiative capture, 10⁻²⁰ cm².
inline std::array<double, 3> rec(const Projectile& p, double ZT, double E) {
  const double mc2 = 511003.4;
  const double T = E * mc2 / 931.5;
  const double gamma = 1.0 + E / 931.5;
  const double K = gamma * std::sqrt(1.0 - 1.0 / (gamma * gamma)) * mc2;
  const double x1 = (p.ZP - 0.15 * p.y1s) / 137.036;
  const double x2 = (p.ZP - 0.85 * p.y1s - 0.35 * p.y2) / 137.036;
  const double x3 = (p.ZP - 0.85 * p.y2 - 0.35 * p.y3 - p.y1s) / 137.036;
  const double E1 = diracBinding(x1, 1, 1), E2 = diracBinding(x2, 2, 1), E3 = diracBinding(x3, 2, 2);
  const double D1 = E1 + T, D2 = E2 + T, D3 = E3 + T;
  const double S1 = kPi * 896000.0 / 3.0 * std::pow(E1, 3) / std::pow(D1, 4) *
                    stobbeTail(std::sqrt(E1 / T), 1);
  const double S2s = kPi * 7168000.0 / 3.0 * std::pow(E2, 3) / std::pow(D2, 4) *
                     (3.0 * E2 / D2 + 1.0) * stobbeTail(std::sqrt(E2 / T), 2);
  const double S2p1 = kPi * 7168000.0 / 9.0 * std::pow(E2, 4) / std::pow(D2, 5) *
                      (8.0 * E2 / D2 + 3.0) * stobbeTail(std::sqrt(E2 / T), 2);
  // The 2p3/2 term vanishes with its binding energy.
  const double S2p3 = E3 == 0.0 ? 0.0
                                : kPi * 14336000.0 / 9.0 * std::pow(E3, 4) / std::pow(D3, 5) *
                                      (8.0 * E3 / D3 + 3.0) * stobbeTail(std::sqrt(E3 / T), 2);
  return {ZT * std::pow(D1 / K, 2) * S1, ZT * std::pow(D2 / K, 2) * S2s,
          ZT * std::pow(D2 / K, 2) * S2p1 + ZT * std::pow(D3 / K, 2) * S2p3};
}

}  // namespace doublemodel

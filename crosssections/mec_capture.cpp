// Mechanical (non-radiative) capture of a target electron into the projectile's n = 1, 2, 3
// shells: an Oppenheimer–Brinkman–Kramers factor with relativistic eikonal corrections,
// evaluated with screened charges of the projectile and target shells.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "crosssections/capture.h"
#include "kinetics/kinematics.h"

namespace {

constexpr float kAlpha = 0.0072973529f;  // fine-structure constant
constexpr float kBohrRadius2 = 2800.0f;  // a0², 10⁻²⁰ cm²

struct CaptureKinematics {
  float gamma, beta;
  float w;  // α/β, the reciprocal projectile velocity in atomic units
  float a;  // (γ − 1)/(γ + 1)
  float s;  // √a
  float g;  // γ/(γ + 1)
};

CaptureKinematics kinematicsAt(float energy) {
  CaptureKinematics k{};
  const Kinematics projectile = kinematics(energy);
  k.gamma = projectile.gamma;
  k.beta = projectile.beta;
  k.w = kAlpha / k.beta;
  k.a = (k.gamma - 1.0f) / (k.gamma + 1.0f);
  k.s = std::sqrt(k.a);
  k.g = k.gamma / (k.gamma + 1.0f);
  return k;
}

// Screened charges of the projectile's n = 1, 2, 3 shells, divided by n.
std::array<float, 3> projectileCharges(float ZP, const MeanPopulations& mean) {
  return {ZP - 0.15f * std::max(0.0f, mean.y1s - 1.0f),
          (ZP - 0.85f * mean.y1s - 0.35f * std::max(0.0f, mean.y2 - 1.0f)) / 2.0f,
          (ZP - 0.85f * mean.y2 - mean.y1s - 0.35f * std::max(0.0f, mean.y3 - 1.0f)) / 3.0f};
}

// 2πν·e^(2ν·arctan(q/h)) / (e^(πν) − e^(−πν)). At low velocity the exponentials overflow
// single precision while the quotient is still an ordinary number; there the same quotient
// is taken with numerator and denominator divided by e^(πν).
float eikonalFactor(float nu, float q, float h, float pi) {
  const float exponent = 2.0f * nu * std::atan(q / h);
  const float X = 2.0f * pi * nu * std::exp(exponent) / (std::exp(pi * nu) - std::exp(-pi * nu));
  if (std::isfinite(X)) return X;
  return 2.0f * pi * nu * std::exp(exponent - pi * nu) / (1.0f - std::exp(-2.0f * pi * nu));
}

// σ(n, m): capture from one target shell (screened charge vt, f the factor of the shell pair)
// into a projectile shell (screened charge vp); weight = NT(m)·n².
float shellPairCapture(const CaptureKinematics& k, float vp, float vt, float f, float weight) {
  const float pi = 4.0f * std::atan(1.0f);
  const float alpha = kAlpha;
  const float l = vp > vt ? vt : vp;
  const float h = vp > vt ? vp : vt;
  // A shell whose screened charge is not above 0 binds nothing and captures nothing: the
  // limit of the formula as the smaller charge goes to 0, where (l·h/(h² + q²))⁵ vanishes.
  if (!(l > 0.0f)) return 0.0f;
  const float H = f * h;
  const float q = (std::sqrt(1.0f - (alpha * l) * (alpha * l)) / k.gamma -
                   std::sqrt(1.0f - (alpha * h) * (alpha * h))) /
                  (alpha * k.beta);
  const float nu = k.w * H;
  const float r = l * h / (h * h + q * q);
  // The fifth power is the left-to-right product r·r·r·r·r.
  const float P = (128.0f / 5.0f) * pi * kBohrRadius2 * (k.w * k.w) *
                  ((k.gamma + 1.0f) / (k.gamma * k.gamma)) * (r * r * r * r * r);
  const float X = eikonalFactor(nu, q, h, pi);
  const float B = 1.0f + nu * nu / 6.0f + 5.0f * nu * q / (4.0f * h) +
                  5.0f * (nu * nu) * (q * q) / (12.0f * (h * h));
  // Each sum is cut toward zero to a whole number before the two are added.
  const float a = k.a, s = k.s, g = k.g;
  const float I = std::trunc(5.0f * a * g * H / (8.0f * h) + a * (nu * nu) / 4.0f +
                             5.0f * (a * a) / 16.0f - a) +
                  std::trunc(5.0f * (nu * nu) * (a * a) / 48.0f);
  const float R = 5.0f * pi * alpha * s * (l + h) * (1.0f - a / 2.0f) / 18.0f -
                  5.0f * alpha * s * h * nu * (1.0f - a / 2.0f) / 8.0f -
                  5.0f * pi * alpha * s * g * l * H / (18.0f * h) +
                  5.0f * pi * alpha * s * (g * g) * l * (H * H) / (28.0f * (h * h)) -
                  5.0f * pi * alpha * s * g * H * (l - a * l + h) / (28.0f * h);
  return weight * P * X * (I + B + R);
}

}  // namespace

TargetShells targetShells(float ZT) {
  TargetShells t{};
  t.count = ZT < 3.0f ? 1 : (ZT < 19.0f ? 2 : 3);
  t.electrons[0] = 2.0f;
  t.electrons[1] = ZT >= 10.0f ? 8.0f : ZT - 2.0f;
  t.electrons[2] = ZT >= 28.0f ? 18.0f : ZT - 10.0f;
  t.charge[0] = ZT - 0.3f;
  t.charge[1] = (ZT - 0.35f * t.electrons[1] - 1.7f) / 2.0f;
  t.charge[2] = (ZT - 0.35f * t.electrons[2] - 8.8f) / 3.0f;
  return t;
}

std::array<float, 3> mecCapture(const Collision& collision) {
  const CaptureKinematics k = kinematicsAt(collision.energy);
  const TargetShells target = targetShells(collision.ZT);
  const std::array<float, 3> vp = projectileCharges(collision.ZP, collision.mean);

  std::array<std::array<float, 3>, 3> sigma{};  // [n][m]; target shells beyond the count stay 0
  for (int32_t n = 1; n <= 3; ++n) {
    for (int32_t m = 1; m <= target.count; ++m) {
      const float f = (n == 1 && m == 1) ? 1.0f : 1.16f;
      const float weight = target.electrons[m - 1] * static_cast<float>(n * n);
      sigma[n - 1][m - 1] = shellPairCapture(k, vp[n - 1], target.charge[m - 1], f, weight);
    }
  }
  std::array<float, 3> shells{};
  for (int32_t n = 0; n < 3; ++n) shells[n] = sigma[n][0] + sigma[n][1] + sigma[n][2];
  return shells;
}

// Radiative capture of quasi-free target electrons into the projectile's 1s, 2s and 2p
// subshells: Stobbe photoionization cross sections with Dirac binding energies of screened
// charges, turned into capture by the photon-to-electron momentum ratio (detailed balance).
#include <array>
#include <cmath>

#include "crosssections/capture.h"
#include "kinetics/kinematics.h"

namespace {

constexpr float kElectronRestEnergy = 511003.4f;  // mc², eV
constexpr float kAtomicMassMeV = 931.5f;

// Dirac binding energy mc²·(1 − [1 + (x/d)²]^(−1/2)); d carries the level's own form. Written
// as mc²·t²/(s·(1 + s)) with s = √(1 + t²), the same value without the cancellation of the
// difference for small charges (a proton's 1s, a neutral helium's 2s).
float diracBinding(float x, float d) {
  const float t = x / d;
  const float s = std::sqrt(1.0f + t * t);
  return kElectronRestEnergy * (t * t) / (s * (1.0f + s));
}

// A photoionization factor: its prefactor `front` times the tail
// e^(−2k·η·arctan(1/η)) / (1 − e^(−kπ·η)), k = 2 for 1s and 4 for n = 2, the denominator as
// −expm1 so that a small η (a fast or lightly bound electron) keeps its digits. A binding energy of
// exactly 0 (an effective charge of 0, as for the 2p3/2 level of a neutral H or He projectile)
// makes the tail 0/0; the factor then takes its limit 0, the front vanishing as E³ or E⁴ while
// the tail grows only as E^(−1/2).
float withStobbeTail(float front, float bindingEnergy, float eta, float k) {
  if (bindingEnergy == 0.0f) return 0.0f;
  const float pi = 4.0f * std::atan(1.0f);
  return front * std::exp(-2.0f * k * eta * std::atan(1.0f / eta)) / -std::expm1(-k * pi * eta);
}

}  // namespace

std::array<float, 3> recCapture(const Collision& collision) {
  const float ZP = collision.ZP, ZT = collision.ZT, E = collision.energy;
  const MeanPopulations& mean = collision.mean;
  const float pi = 4.0f * std::atan(1.0f);
  const float mc2 = kElectronRestEnergy;

  const float T = E * kElectronRestEnergy / kAtomicMassMeV;
  const Kinematics k = kinematics(E);
  const float K = k.gamma * k.beta * mc2;

  const float x1 = (ZP - 0.15f * mean.y1s) / kLightSpeed;
  const float x2 = (ZP - 0.85f * mean.y1s - 0.35f * mean.y2) / kLightSpeed;
  const float x3 = (ZP - 0.85f * mean.y2 - 0.35f * mean.y3 - mean.y1s) / kLightSpeed;

  const float E1 = diracBinding(x1, std::sqrt(1.0f - x1 * x1));         // 1s
  const float E2 = diracBinding(x2, 1.0f + std::sqrt(1.0f - x2 * x2));  // 2s, 2p1/2
  const float E3 = diracBinding(x3, std::sqrt(4.0f - x3 * x3));         // 2p3/2

  const float D1 = E1 + T, D2 = E2 + T, D3 = E3 + T;  // photon energies
  const float eta1 = std::sqrt(E1 / T), eta2 = std::sqrt(E2 / T), eta3 = std::sqrt(E3 / T);

  const float S1 = withStobbeTail((pi * 896000.0f / 3.0f) * (E1 * E1 * E1) / (D1 * D1 * D1 * D1),
                                  E1, eta1, 2.0f);
  const float S2s = withStobbeTail((pi * 7168000.0f / 3.0f) * (E2 * E2 * E2) /
                                       (D2 * D2 * D2 * D2) * (3.0f * E2 / D2 + 1.0f),
                                   E2, eta2, 4.0f);
  const float S2p1 = withStobbeTail((pi * 7168000.0f / 9.0f) * (E2 * E2 * E2 * E2) /
                                        (D2 * D2 * D2 * D2 * D2) * (8.0f * E2 / D2 + 3.0f),
                                    E2, eta2, 4.0f);
  const float S2p3 = withStobbeTail((pi * 14336000.0f / 9.0f) * (E3 * E3 * E3 * E3) /
                                        (D3 * D3 * D3 * D3 * D3) * (8.0f * E3 / D3 + 3.0f),
                                    E3, eta3, 4.0f);

  const float r1 = D1 / K, r2 = D2 / K, r3 = D3 / K;
  return {ZT * (r1 * r1) * S1, ZT * (r2 * r2) * S2s,
          ZT * (r2 * r2) * S2p1 + ZT * (r3 * r3) * S2p3};
}

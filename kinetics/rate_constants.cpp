#include "kinetics/rate_constants.h"

#include <algorithm>
#include <cmath>

#include "kinetics/kinematics.h"

// 2s, 2p, 3s, 3p, 3d filled in that order beyond 1s²; from IZP = 29 on n = 3 is full.
NeutralOccupations neutralOccupations(int32_t IZP) {
  NeutralOccupations atom;
  atom.A2s = std::clamp(IZP - 2, 0, 2);
  atom.A2p = std::clamp(IZP - 4, 0, 6);
  atom.A3s = std::clamp(IZP - 10, 0, 2);
  atom.A3p = std::clamp(IZP - 12, 0, 6);
  atom.A3d = std::clamp(IZP - 18, 0, 10);
  atom.A2 = atom.A2s + atom.A2p;
  atom.A3 = atom.A3s + atom.A3p + atom.A3d;
  return atom;
}

// Radiative rates scale with Zr⁴ over the ion velocity: R = Zr·Zr·Zr·Zr·AT / (density·beta),
// multiplied left to right. Each radiative rate is shared among the vacancies of the lower
// subshell (2 for 1s, 6 for 2p). The Auger rates follow from the radiative ones through the
// fluorescence yields of the neutral atom; where the atom has no electron pair for the
// process they are 1000 times the radiative rate.
DecayRates decayRates(float Zr, float E, float AT, float density, const NeutralOccupations& atom,
                      const RateConstants& yields) {
  const float R = Zr * Zr * Zr * Zr * AT / (density * kinematics(E).beta);

  DecayRates decay;
  decay.r2p1s = 3.461e-6f * R / 2.0f;
  decay.r3s2p = 3.4891e-8f * R / 6.0f;
  decay.r3p = 1.0301e-6f * R / 2.0f;
  decay.r3d2p = 3.544e-7f * R / 6.0f;

  if (atom.A2p >= 1)
    decay.aKLL = (1.0f / yields.omegaK - 1.0f) * static_cast<float>(atom.A2p) * decay.r2p1s /
                 static_cast<float>(atom.A2 * (atom.A2 - 1));
  else
    decay.aKLL = 1000.0f * decay.r2p1s;

  if (atom.A3 >= 1)
    decay.aKLM = (1.0f / yields.omegaK - 1.0f) * static_cast<float>(atom.A2p) * decay.r3p * 0.882f /
                 static_cast<float>(atom.A2 * atom.A3);
  else
    decay.aKLM = 1000.0f * decay.r3p;

  if (atom.A3 >= 2)
    decay.aLMM = (static_cast<float>(atom.A3s) * decay.r3s2p +
                  static_cast<float>(atom.A3d) * decay.r3d2p) *
                 (1.0f / yields.omegaL - 1.0f) / static_cast<float>(atom.A3 * (atom.A3 - 1));
  else
    decay.aLMM = 1000.0f * decay.r3s2p;
  return decay;
}

// Working cross sections (10⁻²⁰ cm² per atom) times dens give probabilities per µg/cm²; capture
// is shared among the vacancies of the receiving subshell, excitation among those of the upper
// one. De-excitation from n = 3 adds the radiative rate to the collisional one.
void scaleRateConstants(float dens, const CrossSectionSet& set, const DecayRates& decay,
                        RateConstants& rates) {
  const auto& cap = set.capture;
  const auto& ion = set.ionization;
  const auto& exc = set.excitation;
  rates.cap1s = cap[0] * dens / 2.0f;
  rates.cap2s = cap[1] * dens / 2.0f;
  rates.cap2p = cap[2] * dens / 6.0f;
  rates.cap3s = cap[3] * dens / 2.0f;
  rates.cap3p = cap[4] * dens / 6.0f;
  rates.cap3d = cap[5] * dens / 10.0f;

  rates.ion1s = ion[0] * dens;
  rates.ion2s = ion[1] * dens;
  rates.ion2p = ion[2] * dens;
  rates.ion3s = ion[3] * dens;
  rates.ion3p = ion[4] * dens;
  rates.ion3d = ion[5] * dens;

  rates.exc1s2s = exc[0] * dens / 2.0f;
  rates.exc1s2p = exc[1] * dens / 6.0f;
  rates.exc1s3s = exc[2] * dens / 2.0f;
  rates.exc1s3p = exc[3] * dens / 6.0f;
  rates.exc1s3d = exc[4] * dens / 10.0f;
  rates.exc2s3s = exc[5] * dens / 2.0f;
  rates.exc2s3p = exc[6] * dens / 6.0f;
  rates.exc2s3d = exc[7] * dens / 10.0f;
  rates.exc2p3s = exc[8] * dens / 2.0f;
  rates.exc2p3p = exc[9] * dens / 6.0f;
  rates.exc2p3d = exc[10] * dens / 10.0f;
  rates.exc2s2p = exc[11] * dens / 6.0f;
  rates.exc3s3p = exc[12] * dens / 6.0f;
  rates.exc3p3d = exc[13] * dens / 10.0f;

  rates.rad2p1s = dens * decay.r2p1s;
  rates.dex3s2p = dens * decay.r3s2p + rates.exc2p3s;
  rates.dex3p1s = 0.882f * dens * decay.r3p + rates.exc1s3p;
  rates.dex3p2s = 0.118f * dens * decay.r3p + rates.exc2s3p;
  rates.dex3d2p = dens * decay.r3d2p + rates.exc2p3d;

  rates.augKLL = dens * decay.aKLL;
  rates.augKLM = dens * decay.aKLM;
  rates.augLMM = dens * decay.aLMM;
}

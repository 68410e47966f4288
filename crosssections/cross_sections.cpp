// The cross-section set at the current energy: the model values, shared among subshells,
// corrected for "saturation" and for the target's screening and antiscreening, scaled by the
// user's factors, and combined into the working values of the rate equations.
#include "crosssections/cross_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "crosssections/capture.h"
#include "ionization/excitation.h"
#include "ionization/ionization.h"
#include "kinetics/kinematics.h"
#include "text/console.h"

namespace {

// Reference entry i, counted from 1 as the review and the result files count them.
float& entry(CrossSectionSet& set, int32_t i) { return set.reference[i - 1]; }

// Entries 1–12: mechanical capture shared among the subshells of each shell by statistical
// weight, radiative capture into n = 3 scaled from 2s and 2p.
void fillCaptureEntries(const std::array<float, 3>& mec, const std::array<float, 3>& rec,
                        CrossSectionSet& set) {
  const float sigma1 = mec[0], sigma2 = mec[1], sigma3 = mec[2];
  const float R1s = rec[0], R2s = rec[1], R2p = rec[2];
  entry(set, 1) = sigma1;
  entry(set, 2) = sigma2 / 4.0f;
  entry(set, 3) = 3.0f * sigma2 / 4.0f;
  entry(set, 4) = sigma3 / 9.0f;
  entry(set, 5) = 3.0f * sigma3 / 9.0f;
  entry(set, 6) = 5.0f * sigma3 / 9.0f;
  entry(set, 7) = R1s;
  entry(set, 8) = R2s;
  entry(set, 9) = R2p;
  entry(set, 10) = 8.0f * R2s / 27.0f;
  entry(set, 11) = 8.0f * R2p / 27.0f;
  entry(set, 12) = 8.0f * R2p / 45.0f;
}

// The model values of the ionization and excitation entries 13–38, before correction.
struct ExcitationModels {
  std::array<float, 6> from1s;      // 1s→2s, 1s→2p, 1s→3s, 1s→3p, 1s→3d, 1s→n>3
  std::array<float, 8> fromShell2;  // 2s→3s … 2p→3d, 2s→n>3, 2p→n>3
  std::array<float, 3> fromShell3;  // 3s→n>3, 3p→n>3, 3d→n>3
  std::array<float, 3> intrashell;  // 2s→2p, 3s→3p, 3p→3d
};

// Entries 13–38: model values times the ionization factor Fi or the excitation factor Fe of
// the shell the electron leaves; the intrashell excitations stay uncorrected.
void fillIonizationAndExcitationEntries(const std::array<float, kElectronGroups>& ionization,
                                        const ExcitationModels& excitation,
                                        const CorrectionFactors& factors, CrossSectionSet& set) {
  const std::array<float, 3>& Fi = factors.ionization;
  const std::array<float, 3>& Fe = factors.excitation;
  entry(set, 13) = ionization[kGroup1s] * Fi[0];
  entry(set, 14) = ionization[kGroup2s] * Fi[1];
  entry(set, 15) = ionization[kGroup2p] * Fi[1];
  entry(set, 16) = ionization[kGroup3sp] * Fi[2];  // 3s and 3p share the 3s,p group value
  entry(set, 17) = ionization[kGroup3sp] * Fi[2];
  entry(set, 18) = ionization[kGroup3d] * Fi[2];
  entry(set, 19) = excitation.from1s[5] * Fe[0];
  entry(set, 20) = excitation.fromShell2[6] * Fe[1];
  entry(set, 21) = excitation.fromShell2[7] * Fe[1];
  for (int32_t k = 0; k < 3; ++k) entry(set, 22 + k) = excitation.fromShell3[k] * Fe[2];
  for (int32_t k = 0; k < 5; ++k) entry(set, 25 + k) = excitation.from1s[k] * Fe[0];
  for (int32_t k = 0; k < 6; ++k) entry(set, 30 + k) = excitation.fromShell2[k] * Fe[1];
  for (int32_t k = 0; k < 3; ++k) entry(set, 36 + k) = excitation.intrashell[k];
}

void applyUserFactors(CrossSectionSet& set) {
  for (int32_t i = 0; i < kReferenceEntries; ++i) set.reference[i] *= set.userFactor[i];
}

}  // namespace

CorrectionFactors correctionFactors(float ZP, float ZT, float v) {
  const float a = 0.111f * ZP;
  // The n = 3 factor takes the same exponent a/1.5 as the n = 2 factor.
  const std::array<float, 3> K = {
      std::sqrt(10.96f * (v * v) * std::exp(a) / std::pow(ZP, 1.946f)),
      std::sqrt(10.96f * (v * v) * std::exp(a / 1.5f) / std::pow(ZP / 2.0f, 1.946f)),
      std::sqrt(10.96f * (v * v) * std::exp(a / 1.5f) / std::pow(ZP / 3.0f, 1.946f))};
  // F(n, c) = (Kn/ZT)²·e^(−c·ZT/v^2.1)·(1 − e^(−(ZT/Kn)^2.5))^0.8, the bracket as −expm1: a
  // target light beside Kn makes (ZT/Kn)^2.5 tiny, where 1 − e^(−x) would cancel to a few bits.
  const auto F = [&](float Kn, float c) {
    const float r = Kn / ZT;
    return r * r * std::exp(-c * ZT / std::pow(v, 2.1f)) * std::pow(-std::expm1(-std::pow(ZT / Kn, 2.5f)), 0.8f);
  };
  CorrectionFactors factors;
  for (int32_t n = 0; n < 3; ++n) {
    factors.ionization[n] = F(K[n], 0.735f);
    factors.excitation[n] = F(K[n], 1.06f);
  }
  return factors;
}

namespace {

// The reference entries of the models for collision.ZT, before the user's factors.
void computeModelEntries(float energy, Collision& collision, SubshellParameters& subshells, CrossSectionSet& set,
                         ModelReports& reports) {
  Console& console = reports.console;
  const MeanPopulations& mean = collision.mean;
  const float Qmean = collision.ZP - (mean.y1s + mean.y2 + mean.y3);
  collision.energy = energy;
  const float v = kinematics(energy).v;

  console.write("(' Cross sections calculation at E=',G10.5,'(MeV/u)',3X,', Qmean=',F7.3)",
                  {energy, Qmean});
  console.writeFree({"ionization"});
  const std::array<float, kElectronGroups> ionization = ionizationCrossSections(collision, subshells, console);

  console.writeFree({"capture"});
  const std::array<float, 3> mec = mecCapture(collision);
  const std::array<float, 3> rec = recCapture(collision);
  fillCaptureEntries(mec, rec, set);

  console.writeFree({"excitation"});
  ExcitationModels excitation;
  excitation.from1s = excitationFrom1s(collision, subshells, reports);
  excitation.fromShell2 = excitationFromShell2(collision, subshells, reports);
  excitation.fromShell3 = excitationFromShell3(collision, subshells, reports);
  excitation.intrashell = intrashellExcitation(collision, reports);

  fillIonizationAndExcitationEntries(ionization, excitation,
                                     correctionFactors(collision.ZP, collision.ZT, v), set);
}

}  // namespace

void computeCrossSections(float energy, Collision& collision, SubshellParameters& subshells,
                          CrossSectionSet& set, ModelReports& reports) {
  computeModelEntries(energy, collision, subshells, set, reports);
  applyUserFactors(set);
  rebuildWorkingValues(set);
}

void computeCompoundCrossSections(float energy, const std::vector<TargetAtoms>& components, Collision& collision,
                                  SubshellParameters& subshells, CrossSectionSet& set, ModelReports& reports) {
  CrossSectionSet element;
  for (size_t c = 0; c < components.size(); ++c) {
    collision.ZT = components[c].Z;
    computeModelEntries(energy, collision, subshells, element, reports);
    const float x = components[c].atomFraction;
    // The first term starts the sum, so that no 0 + x·σ can turn a −0 of a one-element target.
    for (int32_t i = 0; i < kReferenceEntries; ++i) {
      set.reference[i] = c == 0 ? x * element.reference[i] : set.reference[i] + x * element.reference[i];
    }
  }
  applyUserFactors(set);
  rebuildWorkingValues(set);
}

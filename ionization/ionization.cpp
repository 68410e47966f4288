// Ionization cross sections of the five electron groups: per-group parameters from the mean
// populations, then the energy integral of the momentum-transfer integrals.
#include "ionization/ionization.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "ionization/subshell_ionization.h"
#include "kinetics/kinematics.h"

namespace {

constexpr float kRydberg = 13.6058f;                 // eV
// Square of the speed of light in atomic units, 137.036², which turns β² into v² in atomic units.
constexpr float kLightSpeedSquared = 18778.863f;
constexpr float kFourPiBohrSquared = 35190.0f;       // 4π a0², 10⁻²⁰ cm²
// Four times the electron mass in u, times 10⁶ eV per MeV: 4 · 5.4858·10⁻⁴ · 10⁶ ≈ 2194.3.
constexpr float kFreeElectronTransfer = 2194.3201f;  // largest transfer to a free electron, eV per MeV/u
constexpr float kTargetScreening = 1.277f;
constexpr float kLowestEnergyShell2 = 3.4f;          // eV
constexpr float kLowestEnergyShell3 = 1.51f;         // eV

// Electrons beyond the first in a group, which screen each other.
float others(float occupation) { return std::max(occupation - 1.0f, 0.0f); }

float square(float x) { return x * x; }

// Ionization energies (eV): each group loses one electron (of at least one) while the other
// groups keep their occupations.
std::array<float, kElectronGroups> ionizationEnergies(float ZP, const MeanPopulations& mean) {
  // 3s and 3p count as one group; the order must match the parameters a to e of
  // configurationEnergy.
  const std::array<float, kElectronGroups> N = {mean.y1s, mean.y2s, mean.y2p, mean.y3s + mean.y3p, mean.y3d};
  std::array<float, kElectronGroups> I;
  for (int32_t k = 0; k < kElectronGroups; ++k) {
    std::array<float, kElectronGroups> before = N;
    std::array<float, kElectronGroups> after = N;
    // Populations are means and may lie below 1. An occupation of 0.4 is raised to 1 and drops to
    // 0, while 1.6 drops to 0.6, so the occupation after the loss is never negative.
    before[k] = std::max(N[k], 1.0f);
    after[k] = before[k] - 1.0f;
    I[k] = configurationEnergy(ZP, before[0], before[1], before[2], before[3], before[4]) -
           configurationEnergy(ZP, after[0], after[1], after[2], after[3], after[4]);
  }
  for (int32_t k : {kGroup2s, kGroup2p}) {
    // The floors are close to the hydrogen binding energies 13.6058/4 = 3.40 eV and 13.6058/9 =
    // 1.51 eV. They keep theta positive when screening pushes the difference to zero or below.
    if (I[k] < kLowestEnergyShell2) I[k] = kLowestEnergyShell2;
  }
  for (int32_t k : {kGroup3sp, kGroup3d}) {
    if (I[k] <= kLowestEnergyShell3) I[k] = kLowestEnergyShell3;
  }
  return I;
}

// Slater-type effective charges; those of the n = 2 and n = 3 groups are at least 1.
std::array<float, kElectronGroups> effectiveCharges(float ZP, const MeanPopulations& mean) {
  const float N3sp = mean.y3s + mean.y3p;
  // Inner electrons screen more strongly than those of the same group. For ZP = 26 with y1s = 2,
  // y2s = 2 and y2p = 3, the 2p entry is 26 − (0.35·2 + 0.75·2 + 2) = 21.8.
  std::array<float, kElectronGroups> Z = {
      mean.y1s == 2.0f ? ZP - 0.3f : ZP,
      ZP - (0.3f * others(mean.y2s) + 0.8f * mean.y1s),
      ZP - (0.35f * others(mean.y2p) + 0.75f * mean.y2s + mean.y1s),
      ZP - (0.85f * (mean.y2s + mean.y2p) + 0.35f * others(N3sp) + mean.y1s),
      ZP - (0.35f * others(mean.y3d) + mean.y1s + mean.y2s + mean.y2p + N3sp)};
  for (int32_t k = kGroup2s; k < kElectronGroups; ++k) {
    // Z² is a divisor in theta, eta and A, so a charge screened down to zero must not get through.
    if (Z[k] <= 1.0f) Z[k] = 1.0f;
  }
  return Z;
}

// Principal quantum number of each electron group.
constexpr int32_t kPrincipal[kElectronGroups] = {1, 2, 2, 3, 3};

}  // namespace

// Total binding energy in eV, as a positive number, for occupations a (1s), b (2s), c (2p), d (3s
// and 3p) and e (3d): each electron adds 13.6058 times its screened charge squared over n². For ZP
// = 2 and a = 2 this is 13.6058·2·1.6875² = 77.5 eV; with a = 1 it is 54.4 eV, so removing one
// electron costs 23.1 eV.
float configurationEnergy(float ZP, float a, float b, float c, float d, float e) {
  return kRydberg * (a * square(ZP - 0.3125f * others(a)) +
                     b * square(ZP - 0.3f * others(b) - 0.8f * a) / 4.0f +
                     c * square(ZP - 0.35f * others(c) - 0.75f * b - a) / 4.0f +
                     d * square(ZP - 0.85f * (b + c) - 0.35f * others(d) - a) / 9.0f +
                     e * square(ZP - (a + b + c + d) - 0.35f * others(e)) / 9.0f);
}

// Number of leading energy grid points to integrate over for the largest transfer Tmax in eV.
// Limits are inclusive and the first match wins: 1000 gives 39 points, 21943 (10 MeV/u) gives 56.
// The counts must not exceed kElectronEnergies, the size of the work arrays in
// ionizationCrossSections.
int32_t energyPointCount(float Tmax) {
  struct Row {
    float bound;
    int32_t points;
  };
  static constexpr Row kRows[] = {{1000.0f, 39},   {2000.0f, 41},   {5000.0f, 46},   {10000.0f, 51},
                                  {20000.0f, 53},  {50000.0f, 56},  {100000.0f, 58}, {200000.0f, 60},
                                  {500000.0f, 63}, {1.0e6f, 65},    {2.0e6f, 67},    {5.0e6f, 70}};
  for (const Row& row : kRows) {
    if (Tmax <= row.bound) return row.points;
  }
  return kElectronEnergies;
}

SubshellParameters subshellParameters(float ZP, const MeanPopulations& mean) {
  const std::array<float, kElectronGroups> I = ionizationEnergies(ZP, mean);
  const std::array<float, kElectronGroups> Z = effectiveCharges(ZP, mean);
  SubshellParameters subshells;
  for (int32_t k = 0; k < kElectronGroups; ++k) {
    const int32_t n = kPrincipal[k];
    const float Z2 = Z[k] * Z[k];
    subshells.Z[k] = Z[k];
    // The ionization energy relative to the unscreened level Z²·13.6058/n². It is 1 for a bare
    // projectile's 1s group: with ZP = 6, 489.8/(36·13.6058) = 1.
    subshells.theta[k] = static_cast<float>(n * n) * I[k] / (Z2 * kRydberg);
  }
  return subshells;
}

std::array<IonizationGroup, kElectronGroups> ionizationGroups(const Collision& collision,
                                                              SubshellParameters& subshells) {
  const float ZT = collision.ZT;
  // Overwrites the caller's record, so theta and Z belong to the current populations on return.
  subshells = subshellParameters(collision.ZP, collision.mean);
  const std::array<float, kElectronGroups>& Z = subshells.Z;

  const Kinematics k = kinematics(collision.energy);
  // Both velocities are taken out here because the loop index below reuses the name k and hides
  // the kinematics.
  const float v2 = k.betaSquared * kLightSpeedSquared;
  const float v = k.v;

  std::array<IonizationGroup, kElectronGroups> groups;
  for (int32_t k = 0; k < kElectronGroups; ++k) {
    const int32_t n = kPrincipal[k];
    const float Z2 = Z[k] * Z[k];
    const float u = Z[k] / static_cast<float>(n);
    IonizationGroup& group = groups[k];
    // The loop index doubles as the enumerator, so the group order must stay the same in
    // ElectronGroup, kPrincipal and the parameter arrays.
    group.kind = static_cast<ElectronGroup>(k);
    group.n = n;
    group.Z = Z[k];
    group.eta = v2 / Z2;
    group.A = kTargetScreening * std::pow(ZT, 2.0f / 3.0f) / Z2;
    // Target electrons contribute only above the orbital velocity u = Z/n; at v = 2u the factor is
    // 0.75, and it approaches 1 at high velocity.
    group.B = v > u ? (v2 - u * u) / v2 : 0.0f;
    group.ZT = ZT;
  }
  return groups;
}

std::array<float, kElectronGroups> ionizationCrossSections(const Collision& collision,
                                                           SubshellParameters& subshells, Console& console) {
  // Has to run first: it fills subshells, whose theta enters the energy transfers below.
  const std::array<IonizationGroup, kElectronGroups> groups = ionizationGroups(collision, subshells);
  // The largest transfer: to a free electron, or four times the 1s binding energy.
  const float I1s = ionizationEnergies(collision.ZP, collision.mean)[kGroup1s];
  // The binding term takes over at low energy. For a bare ZP = 26, 4·I1s is about 36790 eV, which
  // exceeds the free-electron transfer below roughly 16.8 MeV/u.
  const float Tmax = std::max(kFreeElectronTransfer * collision.energy, 4.0f * I1s);
  const int32_t N = energyPointCount(Tmax);
  const float* energies = electronEnergyGrid.data();

  std::array<float, kElectronGroups> sigma;
  for (int32_t k = 0; k < kElectronGroups; ++k) {
    const IonizationGroup& group = groups[k];
    const float nSquared = static_cast<float>(group.n * group.n);
    const float Z2 = group.Z * group.Z;
    const float sigma0 = group.ZT * group.ZT * kFourPiBohrSquared / (Z2 * Z2);
    // Energy transfer in units of Z²·13.6058 eV: ejected energy plus ionization energy.
    std::array<float, kElectronEnergies> W;
    // Theta over n² is the ionization energy in these units, so W starts from the threshold. Only
    // the first N entries of W, D and S are ever set; nothing may read past them.
    for (int32_t i = 0; i < N; ++i) W[i] = energies[i] / (Z2 * kRydberg) + subshells.theta[k] / nSquared;
    std::array<float, kElectronEnergies> D;
    subshellIonization(group, std::span<const float>(W.data(), static_cast<size_t>(N)),
                       std::span<float>(D.data(), static_cast<size_t>(N)), console);
    // Differential cross section per eV of ejected energy.
    std::array<float, kElectronEnergies> S;
    // Dividing by Z²·13.6058 turns a value per unit of W into one per eV, matching the eV grid of
    // the trapezoid sum.
    for (int32_t i = 0; i < N; ++i) S[i] = D[i] * sigma0 / (Z2 * group.eta * kRydberg);
    sigma[k] = trapezoid(S.data(), energies, N);
  }
  return sigma;
}

#include "stopping/stopping_model.h"

#include <algorithm>
#include <cmath>

#include "stopping/lindhard_sorensen.h"

namespace {

// Constants: CODATA 2018, and K of the Particle Data Group.
constexpr double kElectronMass = 0.51099895;          // m_e c², MeV
constexpr double kAtomicMassUnit = 931.49410242;      // u c², MeV
constexpr double kAlpha = 1.0 / 137.035999084;        // fine-structure constant
constexpr double kBetheK = 0.307075;                  // 4π N_A r_e² m_e c², MeV cm²/mol
constexpr double kAvogadroPerBarn = 0.602214076;      // N_A·10⁻²⁴
constexpr double kLn10 = 2.30258509299404568402;

// eV/(10¹⁵ atoms/cm²) to MeV/(mg/cm²) for a target of A u.
double perMassFromPerAtom(double S, double A) { return S * kAvogadroPerBarn / A; }

// Shell correction C (Barkas & Berger 1964, in the form of W.R. Leo, Techniques for Nuclear and
// Particle Physics Experiments, 1994, eq. 2.33), I in eV, η = βγ held at 0.13 and above (the
// fit's range; below it only the proton Bethe of 2..8 MeV/u, absorbed by the join factor).
double shellCorrection(double betaGamma, double I) {
  const double eta = std::max(0.13, betaGamma);
  const double e2 = 1.0 / (eta * eta), e4 = e2 * e2, e6 = e4 * e2;
  return (0.422377 * e2 + 0.0304043 * e4 - 0.00038106 * e6) * 1.0e-6 * I * I +
         (3.850190 * e2 - 0.1667989 * e4 + 0.00157955 * e6) * 1.0e-9 * I * I * I;
}

// Jackson–McCarthy function F(V) of the Barkas term (Phys. Rev. B 6 (1972) 4131): 0.33 V up to
// V = 1, straight lines through (1, 0.33), (2, 0.30), (3, 0.26), (4, 0.23), then 0.46/√V, which
// meets 0.23 at V = 4.
double jacksonMcCarthy(double V) {
  if (V <= 1.0) return 0.33 * V;
  if (V <= 2.0) return 0.33 - 0.03 * (V - 1.0);
  if (V <= 3.0) return 0.30 - 0.04 * (V - 2.0);
  if (V <= 4.0) return 0.26 - 0.03 * (V - 3.0);
  return 0.46 / std::sqrt(V);
}

// Barkas factor of the stopping number (Lindhard, Nucl. Instrum. Methods 132 (1976) 1):
// 1 + 2 z F(V)/(V² √Z2), V = βγ/(α √Z2).
double barkasFactor(double z, double betaGamma, int Z2) {
  const double rootZ2 = std::sqrt(static_cast<double>(Z2));
  const double V = betaGamma / (kAlpha * rootZ2);
  return 1.0 + 2.0 * z * jacksonMcCarthy(V) / (V * V * rootZ2);
}

// Sternheimer's density effect δ (Sternheimer, Berger, Seltzer, ADNDT 30 (1984) 261).
double densityEffect(double betaGamma, const ElementData& t) {
  const double x = std::log10(betaGamma);
  if (x >= t.x1) return 2.0 * kLn10 * x - t.Cbar;
  if (x >= t.x0) return 2.0 * kLn10 * x - t.Cbar + t.a * std::pow(t.x1 - x, t.m);
  return t.delta0 * std::pow(10.0, 2.0 * (x - t.x0));
}

// ICRU Report 49 (1993) proton stopping, eV/(10¹⁵ atoms/cm²), T in keV: the low- and
// high-energy forms combined harmonically, scaled by √(T/10) below 10 keV.
double icru49ProtonStopping(const ElementData& t, double T) {
  const double Tc = std::max(T, 10.0);
  const double f = T < 10.0 ? std::sqrt(T / 10.0) : 1.0;
  const auto& [A2, A3, A4, A5] = t.proton;
  const double low = A2 * std::pow(Tc, 0.45);
  const double high = A3 / Tc * std::log(1.0 + A4 / Tc + A5 * Tc);
  return f * low * high / (low + high);
}

constexpr double kProtonJoinEnergy = 2.0;  // MeV/u, upper end of the ICRU 49 fit

// The rising and falling part L1 of the ZBL screening length against the ionization q: 0 up
// to q = 0.2, rising to B at qa, B up to qb, then falling to 0 at q = 1.
double screeningRise(double q, double B, double Z) {
  const double qa = std::max(0.0, 0.9 - 0.025 * Z);
  const double qb = std::max(0.0, 1.0 - 0.025 * std::min(16.0, Z));
  if (q < 0.2) return 0.0;
  if (q < qa) return B * (q - 0.2) / std::fabs(qa - 0.2000001);
  if (q < qb) return B;
  return B * (1.0 - q) / (0.025 * std::min(16.0, Z));
}

// Effective-charge fraction γ_HI of ions Z1 >= 3 (Brandt–Kitagawa form with the empirical
// screening length of J.F. Ziegler, J.P. Biersack, U. Littmark, The Stopping and Range of Ions
// in Solids, 1985), target Fermi velocity v_F = 1 (in v0), the per-ion factor of the screening
// length taken as 1. v = β/α, the ion's velocity in v0 from the same kinematics as everywhere
// (ZBL's own √(E/25 keV) is 0.3 % lower).
double heavyIonChargeFraction(int Z1, double v) {
  const double Z = static_cast<double>(Z1);
  const double vr = v >= 1.0 ? v * (1.0 + 1.0 / (5.0 * v * v))
                             : 0.75 * (1.0 + 2.0 * v * v / 3.0 - v * v * v * v / 15.0);
  const double y = vr / std::pow(Z, 0.6667);
  const double exponent = 0.803 * std::pow(y, 0.3) - 1.3167 * std::pow(y, 0.6) - 0.38157 * y - 0.008983 * y * y;
  const double q = std::clamp(1.0 - std::exp(std::min(0.0, exponent)), 0.0, 1.0);
  const double z3 = std::cbrt(Z);
  const double B = std::min(0.43, std::max(0.32, 0.12 + 0.025 * Z)) / z3;
  const double L0 = (0.8 - q * std::min(1.2, 0.6 + Z / 30.0)) / z3;
  const double screening = std::max(screeningRise(q, B, Z), L0);
  const double ratio = 4.0 * screening / 1.919;
  return std::min(1.0, q + (1.0 - q) / 2.0 * std::log(1.0 + ratio * ratio));
}

// Helium's squared effective-charge fraction (ZBL 1985), E in MeV/u.
double heliumChargeFractionSquared(double E) {
  const double B = std::log(std::max(1.0, 1000.0 * E));
  const double A = 0.2865 + B * (0.1266 + B * (-0.001429 + B * (0.02402 + B * (-0.01135 + B * 0.001475))));
  return 1.0 - std::exp(-std::min(30.0, A));
}

}  // namespace

Speed speedAt(double E) {
  const double tau = E / kAtomicMassUnit;
  const double gamma = 1.0 + tau;
  // β² = 1 − 1/γ², written as τ(τ + 2)/γ² to keep its digits at low energy.
  const double beta2 = tau * (tau + 2.0) / (gamma * gamma);
  const double beta = std::sqrt(beta2);
  return {gamma, beta2, beta, beta / kAlpha};
}

// J.C. Pierce, M. Blann, Phys. Rev. 173 (1968) 390.
double pierceBlannCharge(int Z1, double v) {
  const double Z = static_cast<double>(Z1);
  return Z * (1.0 - std::exp(-0.95 * v / std::pow(Z, 2.0 / 3.0)));
}

// C. Hubert, R. Bimbot, H. Gauvin, At. Data Nucl. Data Tables 46 (1990) 1, fitted for
// 2.5..500 MeV/u; held at 0 where the fit would turn negative far below its range.
double hubertCharge(int Z1, int Z2, double E) {
  const double Z = static_cast<double>(Z1);
  double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
  if (Z2 == 4) {
    x1 = 2.045 + 2.0 * std::exp(-0.04369 * Z);
    x2 = 7.0;
    x3 = 0.2643;
    x4 = 0.4171;
  } else {
    const double lnZ2 = std::log(static_cast<double>(Z2));
    x1 = 1.164 + 0.2319 * std::exp(-0.004302 * static_cast<double>(Z2));
    x2 = 8.144 + 0.09876 * lnZ2;
    x3 = 0.314 + 0.01072 * lnZ2;
    x4 = 0.5218 + 0.02521 * lnZ2;
  }
  return std::max(0.0, Z * (1.0 - x1 * std::exp(-x2 * std::pow(E, x3) * std::pow(Z, -x4))));
}

double betheCharge(EffectiveCharge charge, int Z1, int Z2, double E) {
  switch (charge) {
    case EffectiveCharge::kHubert:
      return hubertCharge(Z1, Z2, E);
    case EffectiveCharge::kBare:
      return static_cast<double>(Z1);
    case EffectiveCharge::kPierceBlann:
      break;
  }
  return pierceBlannCharge(Z1, speedAt(E).v);
}

double scaledProtonChargeSquared(int Z1, double E) {
  const double Z = static_cast<double>(Z1);
  if (Z1 == 1) return 1.0;
  if (Z1 == 2) return Z * Z * heliumChargeFractionSquared(E);
  const double fraction = heavyIonChargeFraction(Z1, speedAt(E).v);
  return Z * Z * fraction * fraction;
}

// S = K (Z2/A2) z²/β² L/1000, L = L0·F_Barkas + ΔL_LS − δ/2, L0 = ln(2 m_e c² β²γ²/I) − β² − C/Z2.
// The logarithm takes T_max = 2 m_e c² β²γ², whose m_e/M corrections are below 10⁻³ for ions.
double betheStopping(double z, const ElementData& target, double E) {
  const Speed s = speedAt(E);
  const double betaGamma = s.beta * s.gamma;
  const double Z2 = static_cast<double>(target.Z);
  const double L0 = std::log(2.0 * kElectronMass * betaGamma * betaGamma / (target.I * 1.0e-6)) - s.beta2 -
                    shellCorrection(betaGamma, target.I) / Z2;
  const double L = L0 * barkasFactor(z, betaGamma, target.Z) + lindhardSorensen(z, s.beta) -
                   densityEffect(betaGamma, target) / 2.0;
  return kBetheK * Z2 / target.A * z * z / s.beta2 * L / 1000.0;
}

// Above 2 MeV/u: S_B(z = 1)·[1 + (F − 1)·2/E], F = S_fit(2)/S_B(z = 1, 2 MeV/u), continuous at
// 2 MeV/u and fading to Bethe.
double protonStopping(const ElementData& target, double E) {
  if (E <= kProtonJoinEnergy) return perMassFromPerAtom(icru49ProtonStopping(target, 1000.0 * E), target.A);
  const double fitAtJoin = perMassFromPerAtom(icru49ProtonStopping(target, 1000.0 * kProtonJoinEnergy), target.A);
  const double F = fitAtJoin / betheStopping(1.0, target, kProtonJoinEnergy);
  return betheStopping(1.0, target, E) * (1.0 + (F - 1.0) * kProtonJoinEnergy / E);
}

namespace {

// Energy at which the reduced velocity v/(v0 Z1^(2/3)) equals y.
double energyAtReducedVelocity(int Z1, double y) {
  const double beta = y * std::pow(static_cast<double>(Z1), 2.0 / 3.0) * kAlpha;
  return kAtomicMassUnit * (1.0 / std::sqrt(1.0 - beta * beta) - 1.0);
}

}  // namespace

BlendWindow blendWindow(int Z1) {
  return {std::max(8.0, energyAtReducedVelocity(Z1, 2.5)), std::max(30.0, energyAtReducedVelocity(Z1, 5.0))};
}

// Scaled proton stopping S_p (Z1 γ_HI)² up to E_lo, Bethe with the effective charge from E_hi,
// between them the weight w = 3t² − 2t³ of t = ln(E/E_lo)/ln(E_hi/E_lo) on Bethe: continuous
// with a continuous slope at both ends.
double electronicStopping(int Z1, const ElementData& target, double E, EffectiveCharge charge) {
  const BlendWindow window = blendWindow(Z1);
  const auto scaledProton = [&] { return protonStopping(target, E) * scaledProtonChargeSquared(Z1, E); };
  const auto bethe = [&] { return betheStopping(betheCharge(charge, Z1, target.Z, E), target, E); };
  if (E <= window.low) return scaledProton();
  if (E >= window.high) return bethe();
  const double t = std::log(E / window.low) / std::log(window.high / window.low);
  const double w = t * t * (3.0 - 2.0 * t);
  return (1.0 - w) * scaledProton() + w * bethe();
}

// ZBL universal nuclear stopping (Ziegler, Biersack, Littmark 1985): reduced energy ε and the
// universal reduced stopping s(ε), in eV/(10¹⁵ atoms/cm²) before the conversion per mass.
double nuclearStopping(int Z1, double A1, const ElementData& target, double E) {
  const double Z1d = static_cast<double>(Z1), Z2d = static_cast<double>(target.Z);
  const double M1 = A1, M2 = target.A;
  const double screening = std::pow(Z1d, 0.23) + std::pow(Z2d, 0.23);
  const double energyKeV = 1000.0 * E * M1;
  const double epsilon = 32.53 * M2 * energyKeV / (Z1d * Z2d * (M1 + M2) * screening);
  const double reduced =
      epsilon <= 30.0 ? std::log(1.0 + 1.1383 * epsilon) /
                            (2.0 * (epsilon + 0.01321 * std::pow(epsilon, 0.21226) + 0.19593 * std::sqrt(epsilon)))
                      : std::log(epsilon) / (2.0 * epsilon);
  return perMassFromPerAtom(8.462 * Z1d * Z2d * M1 * reduced / ((M1 + M2) * screening), M2);
}

StoppingPower caseStopping(const StoppingCase& stoppingCase, double E) {
  StoppingPower sum;
  for (const WeightedElement& part : stoppingCase.target) {
    sum.electronic += part.weight * electronicStopping(stoppingCase.ion.Z, part.element, E, stoppingCase.charge);
    sum.nuclear += part.weight * nuclearStopping(stoppingCase.ion.Z, stoppingCase.ion.A, part.element, E);
  }
  return sum;
}

// Ionization model: group parameters, energy grid, continuum factors, the densities against
// the hydrogenic sum rules, and whole cross sections against an accurate integration.
#include "ionization/ionization.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>
#include <sstream>

#include "ionization/subshell_ionization.h"
#include "tests/ionization/density_reference.h"
#include "tests/support/captured_console.h"
#include "text/console.h"

namespace {

Collision collision(float ZP, float ZT, float energy, MeanPopulations mean = {}) {
  Collision c;
  c.ZP = ZP;
  c.ZT = ZT;
  c.energy = energy;
  c.mean = mean;
  c.mean.y2 = mean.y2s + mean.y2p;
  c.mean.y3 = mean.y3s + mean.y3p + mean.y3d;
  return c;
}

MeanPopulations populations(float y1s, float y2s, float y2p, float y3s = 0.0f, float y3p = 0.0f,
                            float y3d = 0.0f) {
  MeanPopulations m;
  m.y1s = y1s;
  m.y2s = y2s;
  m.y2p = y2p;
  m.y3s = y3s;
  m.y3p = y3p;
  m.y3d = y3d;
  return m;
}

// A group with G = 1 (no target screening, no antiscreening): the bare hydrogenic density.
IonizationGroup hydrogenic(ElectronGroup kind, int32_t n) {
  IonizationGroup g;
  g.kind = kind;
  g.n = n;
  g.Z = 1.0f;
  g.eta = 1.0f;
  g.A = 0.0f;
  g.B = 0.0f;
  g.ZT = 1.0f;
  return g;
}

TEST(ConfigurationEnergy, MatchesHandValues) {
  struct Case {
    float ZP, a, b, c, d, e;
    double expected;  // eV, worked out by hand
  };
  const Case cases[] = {
      {18, 1, 0, 0, 0, 0, 13.6058 * 324.0},
      {2, 2, 0, 0, 0, 0, 13.6058 * 2.0 * 1.6875 * 1.6875},
      // 2·9.6875² + 2·8.1²/4 + 6·4.75²/4
      {10, 2, 2, 6, 0, 0, 13.6058 * (2.0 * 93.84765625 + 32.805 + 33.84375)},
      // 2·17.6875² + 2·16.1²/4 + 6·12.75²/4 + 2·(18 − 6.8 − 0.35 − 2)²/9 + 1·(18 − 12)²/9
      {18, 2, 2, 6, 2, 1,
       13.6058 * (2.0 * 312.84765625 + 2.0 * 259.21 / 4.0 + 6.0 * 162.5625 / 4.0 + 2.0 * 78.3225 / 9.0 +
                  36.0 / 9.0)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(configurationEnergy(c.ZP, c.a, c.b, c.c, c.d, c.e), c.expected, 2e-6 * c.expected)
        << "ZP " << c.ZP << " occupations " << c.a << c.b << c.c << c.d << c.e;
  }
}

TEST(IonizationGroups, BareProjectileIsHydrogenic) {
  SubshellParameters subshells;
  const auto groups = ionizationGroups(collision(18, 6, 20), subshells);
  const double gamma = 1.0 + 20.0 / 931.5;
  const double v2 = (1.0 - 1.0 / (gamma * gamma)) * 18778.863;
  const int32_t n[] = {1, 2, 2, 3, 3};
  for (int32_t k = 0; k < kElectronGroups; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(subshells.Z[k], 18.0f);
    EXPECT_NEAR(subshells.theta[k], 1.0f, 1e-6f);  // I = 13.6058·ZP²/n²
    EXPECT_EQ(groups[k].n, n[k]);
    EXPECT_NEAR(groups[k].eta, v2 / 324.0, 1e-5 * v2 / 324.0);
    EXPECT_NEAR(groups[k].A, 1.277 * std::cbrt(36.0) / 324.0, 1e-6);
    const double u = 18.0 / n[k];
    EXPECT_NEAR(groups[k].B, (v2 - u * u) / v2, 1e-5);
    EXPECT_EQ(groups[k].ZT, 6.0f);
  }
}

TEST(IonizationGroups, SlowProjectileHasNoAntiscreening) {
  SubshellParameters subshells;
  // 0.1 MeV/u: v ≈ 2 atomic units, below every orbital velocity 18/n of bare argon.
  for (const IonizationGroup& g : ionizationGroups(collision(18, 6, 0.1f), subshells)) EXPECT_EQ(g.B, 0.0f);
  // 2 MeV/u: v ≈ 8.9, above 18/3 but below 18/2.
  const auto groups = ionizationGroups(collision(18, 6, 2.0f), subshells);
  EXPECT_EQ(groups[kGroup2s].B, 0.0f);
  EXPECT_GT(groups[kGroup3sp].B, 0.0f);
}

TEST(IonizationGroups, EffectiveChargeOfTheKShellPair) {
  SubshellParameters subshells;
  ionizationGroups(collision(18, 6, 20, populations(2.0f, 0, 0)), subshells);
  EXPECT_EQ(subshells.Z[kGroup1s], 18.0f - 0.3f);
  // I1s = Ec(2) − Ec(1) with the 1s–1s constant 0.3125, scaled by the charge 17.7.
  EXPECT_NEAR(subshells.theta[kGroup1s], (2.0 * 17.6875 * 17.6875 - 324.0) / (17.7 * 17.7), 1e-5);
  ionizationGroups(collision(18, 6, 20, populations(1.99f, 0, 0)), subshells);
  EXPECT_EQ(subshells.Z[kGroup1s], 18.0f);
}

TEST(IonizationGroups, EnergyAndChargeFloors) {
  SubshellParameters subshells;
  // ZP = 2 with 1s², one 2s and one 3s electron: the 2s group sees 2 − 1.6 = 0.4 and the
  // 3s,p group 2 − 0.85 − 2 < 0; both charges become 1, and both ionization energies (1.6 eV
  // and 1.1 eV as computed) are raised to 3.4 and 1.51 eV.
  const auto groups = ionizationGroups(collision(2, 6, 1, populations(2.0f, 1.0f, 0, 1.0f)), subshells);
  EXPECT_EQ(subshells.Z[kGroup2s], 1.0f);
  EXPECT_EQ(subshells.Z[kGroup3sp], 1.0f);
  EXPECT_FLOAT_EQ(subshells.theta[kGroup2s], 4.0f * 3.4f / 13.6058f);
  EXPECT_FLOAT_EQ(subshells.theta[kGroup3sp], 9.0f * 1.51f / 13.6058f);
  // The floored charge is the one of every formula of the group.
  EXPECT_EQ(groups[kGroup2s].eta, groups[kGroup3sp].eta);
  EXPECT_FLOAT_EQ(groups[kGroup2s].A, 1.277f * std::pow(6.0f, 2.0f / 3.0f));
  EXPECT_EQ(subshells.Z[kGroup1s], 1.7f);  // the 1s charge has no floor to meet here
}

TEST(EnergyPointCount, FirstBoundNotBelowTmax) {
  struct Case {
    float Tmax;
    int32_t points;
  };
  const Case cases[] = {
      {0.0f, 39},    {1000.0f, 39}, {std::nextafter(1000.0f, 2000.0f), 41},
      {2000.0f, 41}, {2000.5f, 46}, {2194.3201f * 10.0f, 56},  // 10 MeV/u
      {1.0e6f, 65},  {5.0e6f, 70},  {std::nextafter(5.0e6f, 1.0e7f), 73},
      {1.0e9f, 73},
  };
  for (const Case& c : cases) {
    const int32_t N = energyPointCount(c.Tmax);
    EXPECT_EQ(N, c.points) << "Tmax " << c.Tmax;
    // The last energy used is the row's bound.
    if (c.points < kElectronEnergies) {
      EXPECT_GE(electronEnergyGrid[N - 1], c.Tmax);
    }
  }
  EXPECT_EQ(electronEnergyGrid[38], 1000.0f);
  EXPECT_EQ(electronEnergyGrid[kElectronEnergies - 1], 2.0e7f);
  for (int32_t i = 1; i < kElectronEnergies; ++i) EXPECT_LT(electronEnergyGrid[i - 1], electronEnergyGrid[i]);
}

TEST(Trapezoid, SumsPanels) {
  const float X[] = {0.0f, 1.0f, 3.0f, 4.0f};
  const float Y[] = {2.0f, 4.0f, 0.0f, 1.0f};
  EXPECT_EQ(trapezoid(Y, X, 4), 3.0f + 4.0f + 0.5f);
  EXPECT_EQ(trapezoid(Y, X, 2), 3.0f);
  EXPECT_EQ(trapezoid(Y, X, 1), 0.0f);
  EXPECT_EQ(trapezoid(Y, X, 0), 0.0f);
}

TEST(ScreeningFactor, NucleusAndTargetElectrons) {
  EXPECT_FLOAT_EQ(screeningFactor(1.0f, 0.5f, 2.0f, 1.0f), 0.25f + 0.5f * 0.75f / 2.0f);
  EXPECT_FLOAT_EQ(screeningFactor(1.0f, 0.0f, 2.0f, 3.0f), 0.5625f);  // B = 0: nucleus alone
  EXPECT_EQ(screeningFactor(0.0f, 0.6f, 6.0f, 2.0f), 1.1f);           // unscreened: 1 + B/ZT
}

TEST(ContinuumFactors, BranchesAtTheirBoundaries) {
  const double Q = 0.5;
  const auto bound = [&](double K) {  // K < −0.001
    const double kappa = std::sqrt(-K);
    return std::pow((std::pow(1.0 - kappa, 2) + Q) / (std::pow(1.0 + kappa, 2) + Q), 1.0 / kappa);
  };
  const auto nearBound = [&](double K) { return std::exp(-4.0 / (std::pow(std::sqrt(-K) + 1.0, 2) + Q)); };
  const auto threshold = [&](double K) { return std::exp(-4.0 / (Q - K + 1.0)); };
  const auto open = [&](double K) {
    const double k = std::sqrt(K);
    return std::exp(-(2.0 / k) * std::atan2(2.0 * k, Q - K + 1.0));
  };
  struct Case {
    float K;
    double phi, R;
  };
  const float below = std::nextafter(-0.001f, -1.0f);
  const float K1 = 0.001f;
  const Case cases[] = {
      {-0.5f, bound(-0.5), 1.0},
      {below, bound(below), 1.0},
      {-0.001f, nearBound(-0.001f), 1.0},
      {-1.0e-6f, nearBound(-1.0e-6f), 1.0},
      {0.0f, threshold(0.0), 1.0},
      {std::nextafter(K1, 0.0f), threshold(std::nextafter(K1, 0.0f)), 1.0},
      {K1, open(K1), 1.0 - std::exp(-2.0 * M_PI / std::sqrt(static_cast<double>(K1)))},
      {2.0f, open(2.0), 1.0 - std::exp(-2.0 * M_PI / std::sqrt(2.0))},
  };
  for (const Case& c : cases) {
    const ContinuumFactors f = continuumFactors(1, c.K, 0.5f);
    EXPECT_NEAR(f.phi, c.phi, 2e-6 * c.phi) << "K " << c.K;
    EXPECT_NEAR(f.R, c.R, 2e-6 * c.R) << "K " << c.K;
  }
  // The first two branches do not join at K = −0.001: the value jumps by some 10 %.
  EXPECT_GT(std::fabs(continuumFactors(1, below, 0.5f).phi / continuumFactors(1, -0.001f, 0.5f).phi - 1.0f),
            0.05f);
  // The open branch continues the threshold branch to within its expansion in k (0.2 %).
  EXPECT_NEAR(continuumFactors(1, K1, 0.5f).phi / continuumFactors(1, std::nextafter(K1, 0.0f), 0.5f).phi,
              1.0f, 2e-3f);
  // n enters as 1/n: an n = 2 factor at threshold is exp(−2/(Q + 1/4)).
  EXPECT_NEAR(continuumFactors(2, 0.0f, 0.5f).phi, std::exp(-2.0 / 0.75), 1e-7);
}

// ∫ W·Q·F(W, Q) dK over the continuum (K from 0), by the trapezoidal rule on a logarithmic
// grid of 0.2 % steps. With G = 1 this is the continuum part of the generalized oscillator
// strength of one electron of the group.
double continuumOscillatorStrength(const IonizationGroup& g, float Q) {
  const double q = static_cast<double>(Q);
  const double shell = 1.0 / (g.n * g.n);
  double sum = 0.0;
  double lastK = 0.0;
  double lastF = static_cast<double>(ionizationIntegrand(g, static_cast<float>(shell), Q)) * shell * q;
  for (int32_t i = 0; i < 15000; ++i) {
    const double K = 1e-6 * std::pow(1.002, i);
    const float W = static_cast<float>(K + shell);
    const double f = static_cast<double>(ionizationIntegrand(g, W, Q)) * static_cast<double>(W) * q;
    sum += (K - lastK) * (f + lastF) / 2.0;
    lastK = K;
    lastF = f;
  }
  return sum;
}

TEST(IonizationIntegrand, HydrogenicSumRules) {
  struct Case {
    ElectronGroup kind;
    int32_t n;
  };
  const Case cases[] = {{kGroup1s, 1}, {kGroup2s, 2}, {kGroup2p, 2}, {kGroup3sp, 3}, {kGroup3d, 3}};
  for (const Case& c : cases) {
    // At a large momentum transfer nearly the whole oscillator strength (Bethe sum rule: 1)
    // lies in the continuum (0.99984 for 1s at Q = 10). This checks every coefficient of the
    // polynomials at once; at Q = 10⁴ the terms of the polynomials cancel along the Bethe
    // ridge to far below their size, beyond what single precision holds.
    for (float Q : {10.0f, 1.0e4f}) {
      EXPECT_NEAR(continuumOscillatorStrength(hydrogenic(c.kind, c.n), Q), 1.0, 5e-4)
          << "group " << c.kind << " Q " << Q;
    }
  }
  // Optical limit of 1s: the continuum holds 0.4350 of the dipole oscillator strength.
  EXPECT_NEAR(continuumOscillatorStrength(hydrogenic(kGroup1s, 1), 1e-5f), 0.4350, 1e-3);
}

TEST(IonizationIntegrand, ThreeSPAndThreeDShareTheDensity) {
  const IonizationGroup sp = hydrogenic(kGroup3sp, 3);
  const IonizationGroup d = hydrogenic(kGroup3d, 3);
  for (float W : {0.05f, 0.2f, 3.0f})
    EXPECT_EQ(ionizationIntegrand(sp, W, 0.7f), ionizationIntegrand(d, W, 0.7f));
}

TEST(IonizationIntegrand, PowersOfDeltaBeyondTheFloatRange) {
  // Far from the Bethe ridge the density falls as Q⁻⁶ (2p: Q⁻⁷) and is still representable
  // where R·Δ⁵·Q (about Q¹¹) is not: the tail goes on smoothly across Q ≈ 3000.
  struct Case {
    IonizationGroup group;
    float falloff;
  };
  const Case cases[] = {
      {hydrogenic(kGroup2s, 2), -6.0f}, {hydrogenic(kGroup2p, 2), -7.0f}, {hydrogenic(kGroup3d, 3), -6.0f}};
  const float W = 0.3f;
  const auto deltaFifth = [&](const IonizationGroup& g, float Q) {
    const float shell = 1.0f / static_cast<float>(g.n * g.n);
    const float K = W - shell;
    const float shifted = Q - K + shell;
    const float delta = shifted * shifted + 4.0f * K / static_cast<float>(g.n * g.n);
    return delta * delta * delta * delta * delta;
  };
  for (const Case& c : cases) {
    const IonizationGroup& g = c.group;
    ASSERT_TRUE(std::isfinite(deltaFifth(g, 1000.0f) * 1000.0f));
    ASSERT_FALSE(std::isfinite(deltaFifth(g, 1.0e5f)));
    float previous = ionizationIntegrand(g, W, 1000.0f);
    for (float Q = 1050.0f; Q < 1.0e5f; Q *= 1.05f) {
      const float current = ionizationIntegrand(g, W, Q);
      EXPECT_NEAR(current / previous, std::pow(1.05f, c.falloff), 0.01f) << "group " << g.kind << " Q " << Q;
      previous = current;
    }
  }
  // The last energies of the grid for a group floored at Z = 1 (argon with 18 electrons at
  // 20 MeV/u, 2·10⁷ eV): numerator and denominator both overflow in float, the density is 0.
  IonizationGroup argon3d = hydrogenic(kGroup3d, 3);
  argon3d.eta = 781.0f;
  argon3d.A = 1.277f * std::pow(6.0f, 2.0f / 3.0f);
  argon3d.B = 0.99f;
  argon3d.ZT = 6.0f;
  for (float energy : {5.0e4f, 1.0e6f, 2.0e7f}) {
    const float Wg = energy / 13.6058f + 1.0f / 9.0f;
    const float Qmin = Wg * Wg / (4.0f * argon3d.eta);
    for (float Q : {Qmin, 3.0f * Qmin}) {
      const float F = ionizationIntegrand(argon3d, Wg, Q);
      EXPECT_TRUE(std::isfinite(F) && F >= 0.0f) << "energy " << energy << " Q " << Q << " F " << F;
    }
  }
}

TEST(MomentumRange, DoublesUntilTheDensityFallsBelowHalfAPercent) {
  // At K = 100 with Qmin just past the Bethe ridge the density falls by 10⁴ within one
  // doubling: the range is [Qmin, 3·Qmin].
  IonizationGroup ridge = hydrogenic(kGroup1s, 1);
  ridge.eta = 25.5f;
  const float W = 101.0f;
  const float Qmin = W * W / (4.0f * ridge.eta);
  EXPECT_EQ(momentumRange(ridge, W, Qmin), 2.0f * Qmin);

  // In general Q′ = 2^m·Qmin is the first doubling where 100·F/F0 rounds to 0.
  const IonizationGroup groups[] = {hydrogenic(kGroup1s, 1), hydrogenic(kGroup2s, 2), hydrogenic(kGroup2p, 2),
                                    hydrogenic(kGroup3sp, 3)};
  for (const IonizationGroup& g : groups) {
    for (float W2 : {0.2f, 1.5f, 30.0f}) {
      const float Q0 = W2 * W2 / 4.0f;
      const float F0 = ionizationIntegrand(g, W2, Q0);
      const float range = momentumRange(g, W2, Q0);
      EXPECT_LT(100.0f * ionizationIntegrand(g, W2, range) / F0, 0.5f) << "group " << g.kind << " W " << W2;
      for (float Q = 2.0f * Q0; Q < range; Q *= 2.0f)
        EXPECT_GE(100.0f * ionizationIntegrand(g, W2, Q) / F0, 0.5f);
    }
  }
}

TEST(MomentumRange, NoSearchWithoutPositiveDensityAtQmin) {
  // A slow projectile far above threshold: at Qmin = 10⁹ the density (about 10⁻⁵²) underflows
  // to 0 and the range stays [Qmin, 2·Qmin].
  for (ElectronGroup kind : {kGroup1s, kGroup3d}) {
    const IonizationGroup g = hydrogenic(kind, kind == kGroup1s ? 1 : 3);
    ASSERT_EQ(ionizationIntegrand(g, 1000.0f, 1.0e9f), 0.0f);
    EXPECT_EQ(momentumRange(g, 1000.0f, 1.0e9f), 1.0e9f);
  }
}

TEST(IonizationCrossSections, AgreeWithIndependentIntegrations) {
  // Argon on carbon at 20 MeV/u, bare and with 1s²2s²2p³, against two double-precision
  // integrations of the same Born densities written apart from this code:
  //  - `grid`: the model's own 73 × 39-point grids with its range search, which single
  //    precision must reproduce to a few parts in 10⁶;
  //  - `accurate`: fine grids (2 % steps in ejected energy up to 3·10⁷ eV, 3000 steps of 1 %
  //    in Q), which the coarse grids approach within 3 %.
  struct Case {
    MeanPopulations mean;
    double grid[kElectronGroups];
    double accurate[kElectronGroups];
  };
  const Case cases[] = {
      {populations(0, 0, 0),
       {6.3598427, 29.525822, 32.405124, 63.945770, 63.945770},
       {6.2431, 29.131, 31.906, 63.110, 63.110}},
      {populations(2, 2, 3),
       {8.3868482, 51.960896, 58.247230, 121.70729, 133.42037},
       {8.2527, 51.144, 57.521, 120.19, 131.57}},
  };
  CapturedConsole capture;
  for (const Case& c : cases) {
    SubshellParameters subshells;
    const auto sigma = ionizationCrossSections(collision(18, 6, 20, c.mean), subshells, capture.console());
    for (int32_t k = 0; k < kElectronGroups; ++k) {
      EXPECT_NEAR(sigma[k], c.grid[k], 1e-5 * c.grid[k]) << "group " << k << " 1s pop " << c.mean.y1s;
      EXPECT_NEAR(sigma[k], c.accurate[k], 0.03 * c.accurate[k]) << "group " << k << " 1s pop " << c.mean.y1s;
    }
  }
}

TEST(IonizationCrossSections, ThreeSAndThreePEnterAsOneGroup) {
  // Only N3s + N3p matters: moving an electron from 3p to 3s changes no cross section.
  CapturedConsole capture;
  SubshellParameters a;
  SubshellParameters b;
  const auto sigmaA = ionizationCrossSections(collision(26, 6, 10, populations(2, 2, 6, 2, 1)), a, capture.console());
  const auto sigmaB = ionizationCrossSections(collision(26, 6, 10, populations(2, 2, 6, 1, 2)), b, capture.console());
  EXPECT_EQ(sigmaA, sigmaB);
  EXPECT_EQ(a.theta, b.theta);
}

TEST(IonizationCrossSections, WritesOneLinePerGroupInOrder) {
  CapturedConsole capture;
  SubshellParameters subshells;
  ionizationCrossSections(collision(8, 6, 5), subshells, capture.console());
  const std::string text = capture.finished();
  size_t at = 0;
  for (const char* line :
       {"1s ionization", "2s ionization", "2p ionization", "3s,p ionization", "3d ionization"}) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << text;
    at = found + 1;
  }
  EXPECT_EQ(text.find("ionization", at + 13), std::string::npos);
}

TEST(IonizationCrossSections, FiniteAndNonNegativeOverTheAcceptedInputs) {
  CapturedConsole capture;
  const MeanPopulations dressings[] = {
      populations(0, 0, 0),           populations(1, 0, 0),
      populations(2, 2, 6),           populations(2, 2, 6, 2, 6, 0),
      populations(2, 2, 6, 2, 6, 10), populations(0.3f, 1.7f, 0.2f, 0.01f, 5.9f, 9.9f),
  };
  for (float ZP : {1.0f, 2.0f, 18.0f, 54.0f, 92.0f}) {
    for (float ZT : {1.0f, 6.0f, 29.0f, 92.0f}) {
      for (float E : {0.001f, 1.0f, 50.0f, 1000.0f}) {
        for (const MeanPopulations& mean : dressings) {
          const float electrons = mean.y1s + mean.y2s + mean.y2p + mean.y3s + mean.y3p + mean.y3d;
          if (electrons > ZP) continue;
          SubshellParameters subshells;
          const auto sigma = ionizationCrossSections(collision(ZP, ZT, E, mean), subshells, capture.console());
          for (int32_t k = 0; k < kElectronGroups; ++k) {
            ASSERT_TRUE(std::isfinite(sigma[k]) && sigma[k] >= 0.0f)
                << "ZP " << ZP << " ZT " << ZT << " E " << E << " electrons " << electrons << " group " << k;
            ASSERT_TRUE(std::isfinite(subshells.theta[k]));
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The densities and momentum-transfer integrals of every group, at the energy transfers of the
// energy integral and at momentum transfers from the threshold to far up the Bethe ridge, keep
// the bits of the formulas evaluated at every point (bare to 28 electrons, slow and fast,
// light and heavy targets: every branch of the continuum and the double-precision rescue).
TEST(SubshellIonization, SameBitsAsTheFormulasEvaluatedAtEveryPoint) {
  struct Case {
    float ZP, ZT, energy;
    MeanPopulations mean;
  };
  const Case cases[] = {
      {1.0f, 4.0f, 2.0f, {}},
      {18.0f, 6.0f, 20.0f, {}},
      {8.0f, 6.0f, 0.5f, populations(2.0f, 0.0f, 0.0f)},
      {36.0f, 6.0f, 20.0f, populations(2.0f, 2.0f, 4.0f)},
      {26.0f, 29.0f, 100.0f, populations(2.0f, 2.0f, 2.0f)},
      {54.0f, 79.0f, 50.0f, populations(2.0f, 2.0f, 6.0f, 2.0f, 2.0f)},
      {92.0f, 6.0f, 20.0f, populations(2.0f, 2.0f, 6.0f, 2.0f, 6.0f, 10.0f)},
  };
  for (const Case& c : cases) {
    SubshellParameters subshells;
    const auto groups = ionizationGroups(collision(c.ZP, c.ZT, c.energy, c.mean), subshells);
    for (const IonizationGroup& g : groups) {
      const float Z2 = g.Z * g.Z;
      std::vector<float> W;
      for (const float e : electronEnergyGrid) {
        W.push_back(e / (Z2 * 13.6058f) + subshells.theta[g.kind] / static_cast<float>(g.n * g.n));
      }
      std::vector<float> D(W.size());
      CapturedConsole captured;
      subshellIonization(g, W, D, captured.console());
      for (size_t j = 0; j < W.size(); ++j) {
        ASSERT_EQ(std::bit_cast<uint32_t>(D[j]), std::bit_cast<uint32_t>(reference::momentumIntegral(g, W[j])))
            << "ZP " << c.ZP << " group " << g.kind << " W " << W[j];
        for (const float Q : {W[j] * W[j] / (4.0f * g.eta), 1.0e-3f, 0.3f, W[j], 20.0f, 1.0e4f, 1.0e9f}) {
          ASSERT_EQ(std::bit_cast<uint32_t>(ionizationIntegrand(g, W[j], Q)),
                    std::bit_cast<uint32_t>(reference::integrand(g, W[j], Q)))
              << "ZP " << c.ZP << " group " << g.kind << " W " << W[j] << " Q " << Q;
        }
      }
    }
  }
}

}  // namespace

// Excitation model: form factors against hydrogenic oscillator strengths and closure, the
// drivers against an independent integration, and the quadrature failure report.
#include "ionization/excitation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "ionization/excitation_integrand.h"
#include "ionization/ionization.h"
#include "ionization/subshell_ionization.h"
#include "tests/support/quiet_reports.h"
#include "text/console.h"
#include "text/text_format.h"

namespace {

using T = ExcitationTransition;

// The record the tests evaluate the integrand with.
ExcitationIntegrandParameters integrandRecord;

// The drivers' reports, not read by these tests.
QuietReports quiet;

// Sets the integrand record for a bare hydrogen-like form factor (Z = 1, G = 1).
void useTransition(T transition, int32_t n = 2) {
  ExcitationIntegrandParameters& p = integrandRecord;
  p.transition = transition;
  p.n = n;
  p.Z = 1.0f;
  p.A = 0.0f;
  p.B = 0.0f;
  p.ZT = 1.0f;
}

double integrand(float x) { return static_cast<double>(excitationIntegrand(x, &integrandRecord)); }

TEST(ExcitationIntegrand, DipoleLimitsAreHydrogenicOscillatorStrengths) {
  // As x → 0 a dipole transition has x·Ft → 2|⟨f|z|i⟩|² = f/ΔE (ΔE in hartree), from the
  // tabulated absorption oscillator strengths of hydrogen; the intrashell ones from the
  // matrix elements |⟨2s|z|2p⟩|² = 9, |⟨3s|z|3p⟩|² = 54 and the 3p→3d average 22.5.
  struct Case {
    T transition;
    double limit;
  };
  const Case cases[] = {
      {T::k1sTo2p, 0.4162 / 0.375},
      {T::k1sTo3p, 0.07910 / (4.0 / 9.0)},
      {T::k2sTo3p, 0.4349 / (5.0 / 72.0)},
      {T::k2pTo3d, 0.6958 / (5.0 / 72.0)},
      {T::k2sToShell4, 0.1028 / (3.0 / 32.0)},
      {T::k3sToShell4, 0.4847 / (7.0 / 288.0)},
      {T::k2sTo2p, 18.0},
      {T::k3sTo3p, 108.0},
      {T::k3pTo3d, 45.0},
  };
  for (const Case& c : cases) {
    useTransition(c.transition);
    EXPECT_NEAR(1.0e-4 * integrand(1.0e-4f), c.limit, 1e-3 * c.limit) << static_cast<int>(c.transition);
  }
  // Monopole and quadrupole transitions vanish at x → 0.
  for (T t : {T::k1sTo2s, T::k1sTo3s, T::k1sTo3d, T::k2sTo3s, T::k2sTo3d, T::k2pTo3p}) {
    useTransition(t);
    EXPECT_LT(1.0e-5 * integrand(1.0e-5f), 1e-6) << static_cast<int>(t);
  }
}

TEST(ExcitationIntegrand, WholeShellIsTheSumOfItsSubshells) {
  for (float x : {0.05f, 0.4f, 1.0f, 3.0f}) {
    useTransition(T::k1sToShellN, 2);
    const double shell2 = integrand(x);
    useTransition(T::k1sTo2s);
    const double s2 = integrand(x);
    useTransition(T::k1sTo2p);
    EXPECT_NEAR(shell2, s2 + integrand(x), 2e-6 * shell2) << "x " << x;

    useTransition(T::k1sToShellN, 3);
    const double shell3 = integrand(x);
    double sum = 0.0;
    for (T t : {T::k1sTo3s, T::k1sTo3p, T::k1sTo3d}) {
      useTransition(t);
      sum += integrand(x);
    }
    EXPECT_NEAR(shell3, sum, 2e-6 * shell3) << "x " << x;
  }
}

TEST(ExcitationIntegrand, ClosureOverBoundAndContinuumStatesOf1s) {
  // Σ over all final states of |⟨f|e^{iqz}|1s⟩|² = 1 − |⟨1s|e^{iqz}|1s⟩|² = 1 − (16/(4 + q²)²)².
  // Bound shells: |F|² = x³·Ft/2; continuum: Q²·F(W, Q) of the ionization density, Q = x².
  const float x = 0.5f;
  double bound = 0.0;
  for (int32_t n = 2; n <= 600; ++n) {
    useTransition(T::k1sToShellN, n);
    bound += 0.125 * integrand(x) / 2.0;
  }
  IonizationGroup g;
  g.kind = kGroup1s;
  g.n = 1;
  g.Z = 1.0f;
  g.eta = 1.0f;
  g.A = 0.0f;
  g.B = 0.0f;
  g.ZT = 1.0f;
  const float Q = x * x;
  double continuum = 0.0;
  double lastK = 0.0;
  double lastF = static_cast<double>(ionizationIntegrand(g, 1.0f, Q)) * 0.0625;
  for (int32_t i = 0; i < 3000; ++i) {
    const double K = 1e-6 * std::pow(1.01, i);
    const double f = static_cast<double>(ionizationIntegrand(g, static_cast<float>(1.0 + K), Q)) * 0.0625;
    continuum += (K - lastK) * (f + lastF) / 2.0;
    lastK = K;
    lastF = f;
  }
  const double elastic = 16.0 / (4.25 * 4.25);
  EXPECT_NEAR(bound + continuum, 1.0 - elastic * elastic, 2e-4);
}

TEST(ExcitationIntegrand, TargetFactor) {
  ExcitationIntegrandParameters& p = integrandRecord;
  p.transition = T::k2sTo2p;
  p.Z = 2.0f;
  p.A = 1.0f;
  p.ZT = 2.0f;
  const double ft = 18.0 * 0.75 * 0.75 / (0.5 * std::pow(1.25, 8));  // Ft(0.5); q = 1
  p.B = 0.5f;
  EXPECT_NEAR(integrand(0.5f), ft * (0.25 + 0.5 * 0.75 / 2.0), 1e-6 * ft);
  p.B = 0.0f;
  EXPECT_NEAR(integrand(0.5f), ft * 0.25, 1e-6 * ft);
}

TEST(ExcitationIntegrand, FiniteOverTheWholeRange) {
  for (int32_t t = 0; t <= static_cast<int32_t>(T::k3pTo3d); ++t) {
    useTransition(static_cast<T>(t), 10);
    for (float x : {1.0e-7f, 1.0e-3f, 1.0f, 1.0e3f, 1.0e10f, 1.0e20f, 1.0e30f}) {
      const float value = excitationIntegrand(x, &integrandRecord);
      EXPECT_TRUE(std::isfinite(value)) << "transition " << t << " x " << x;
    }
  }
}

// ∫ excitationIntegrand from `bound` to ∞ in double: trapezoid in ln x up to x = 10⁴ (the
// integrands fall at least as x⁻¹¹ there).
double referenceIntegral(float bound) {
  const double a = std::log(static_cast<double>(bound));
  const double b = std::log(1.0e4);
  const int32_t steps = 40000;
  const double h = (b - a) / steps;
  double sum = 0.0;
  for (int32_t i = 0; i <= steps; ++i) {
    const double x = std::exp(a + i * h);
    const double f = integrand(static_cast<float>(x)) * x;
    sum += (i == 0 || i == steps) ? f / 2.0 : f;
  }
  return sum * h;
}

struct Projectile {
  double ZP, ZT, energy;
  double Z1s, theta1s, Z2p, theta2p, Z3d, theta3d;
};

struct Reference {
  double beta, v, A;
};

// β as the model forms it in single precision (at 0.05 MeV/u 1 − γ⁻² keeps only four
// digits), so that the comparison measures the quadrature alone.
Reference reference(const Projectile& p) {
  const float gamma = 1.0f + static_cast<float>(p.energy) / 931.5f;
  const double beta = static_cast<double>(std::sqrt(1.0f - 1.0f / (gamma * gamma)));
  return {beta, 137.036 * beta, 1.13 * std::cbrt(p.ZT)};
}

// σ of one transition by the reference integral, in 10⁻²⁰ cm².
double referenceSigma(const Projectile& p, T transition, int32_t n, double Z, double u, double bound) {
  const Reference r = reference(p);
  ExcitationIntegrandParameters& params = integrandRecord;
  params.transition = transition;
  params.n = n;
  params.Z = static_cast<float>(Z);
  params.A = static_cast<float>(r.A);
  params.B = u < 0.0 ? 1.0f : static_cast<float>(r.v > u ? (r.v * r.v - u * u) / (r.v * r.v) : 0.0);
  params.ZT = static_cast<float>(p.ZT);
  return 1.874 * p.ZT * p.ZT * referenceIntegral(static_cast<float>(bound)) / (Z * Z * r.beta * r.beta);
}

Collision collisionOf(const Projectile& p) {
  Collision c;
  c.ZP = static_cast<float>(p.ZP);
  c.ZT = static_cast<float>(p.ZT);
  c.energy = static_cast<float>(p.energy);
  return c;
}

SubshellParameters subshellsOf(const Projectile& p) {
  SubshellParameters s;
  const auto f = [](double value) { return static_cast<float>(value); };
  s.Z = {f(p.Z1s), 0.0f, f(p.Z2p), 0.0f, f(p.Z3d)};
  s.theta = {f(p.theta1s), 0.0f, f(p.theta2p), 0.0f, f(p.theta3d)};
  return s;
}

// Bare argon on carbon at 20 MeV/u; a dressed ion with its own Z, θ at 5 MeV/u; and a slow
// projectile (0.05 MeV/u, v ≈ 1.4) below every orbital velocity, where B = 0.
const Projectile kProjectiles[] = {
    {18, 6, 20, 18, 1, 18, 1, 18, 1},
    {26, 13, 5, 25.7, 0.93, 21.3, 0.82, 14.1, 0.71},
    {18, 6, 0.05, 18, 1, 18, 1, 18, 1},
};

void expectClose(float actual, double expected, const char* what, const Projectile& p) {
  EXPECT_NEAR(actual, expected, 5e-4 * std::fabs(expected)) << what << " at ZP " << p.ZP << " E " << p.energy;
}

TEST(ExcitationDrivers, From1sAgreeWithReferenceIntegration) {
  for (const Projectile& p : kProjectiles) {
    const Reference r = reference(p);
    const double Z = p.Z1s;
    const auto bound = [&](int32_t n) {
      return Z * p.theta1s * (1.0 - 1.0 / (n * n)) / (2.0 * 137.036 * r.beta);
    };
    const auto sigma = excitationFrom1s(collisionOf(p), subshellsOf(p), quiet.reports);
    expectClose(sigma[0], referenceSigma(p, T::k1sTo2s, 2, Z, Z, bound(2)), "1s->2s", p);
    expectClose(sigma[1], referenceSigma(p, T::k1sTo2p, 2, Z, Z, bound(2)), "1s->2p", p);
    expectClose(sigma[2], referenceSigma(p, T::k1sTo3s, 3, Z, Z, bound(3)), "1s->3s", p);
    expectClose(sigma[3], referenceSigma(p, T::k1sTo3p, 3, Z, Z, bound(3)), "1s->3p", p);
    expectClose(sigma[4], referenceSigma(p, T::k1sTo3d, 3, Z, Z, bound(3)), "1s->3d", p);
    double higher = 0.0;
    for (int32_t n = 4; n <= 10; ++n) higher += referenceSigma(p, T::k1sToShellN, n, Z, Z, bound(n));
    higher += 4.52 * referenceSigma(p, T::k1sToShellN, 10, Z, Z, bound(10));
    expectClose(sigma[5], higher, "1s->n>3", p);
  }
}

TEST(ExcitationDrivers, FromShells2And3UseThe2pAnd3dParameters) {
  const T shell2[] = {T::k2sTo3s, T::k2sTo3p, T::k2sTo3d,     T::k2pTo3s,
                      T::k2pTo3p, T::k2pTo3d, T::k2sToShell4, T::k2pToShell4};
  const T shell3[] = {T::k3sToShell4, T::k3pToShell4, T::k3dToShell4};
  for (const Projectile& p : kProjectiles) {
    const Reference r = reference(p);
    const auto sigma2 = excitationFromShell2(collisionOf(p), subshellsOf(p), quiet.reports);
    for (int32_t i = 0; i < 8; ++i) {
      const double c = i < 6 ? 5.0 / 36.0 : 3.0 / 16.0;
      const double bound = p.Z2p * p.theta2p * c / (2.0 * 137.036 * r.beta);
      const double scale = i < 6 ? 1.0 : 2.56;
      expectClose(sigma2[i], scale * referenceSigma(p, shell2[i], 0, p.Z2p, p.Z2p / 2.0, bound), "shell 2",
                  p);
    }
    const auto sigma3 = excitationFromShell3(collisionOf(p), subshellsOf(p), quiet.reports);
    for (int32_t i = 0; i < 3; ++i) {
      const double bound = p.Z3d * p.theta3d * (7.0 / 144.0) / (2.0 * 137.036 * r.beta);
      expectClose(sigma3[i], 1.7 * referenceSigma(p, shell3[i], 0, p.Z3d, p.Z3d / 3.0, bound), "shell 3", p);
    }
  }
}

TEST(ExcitationDrivers, IntrashellKeepsFullAntiscreening) {
  const T transitions[] = {T::k2sTo2p, T::k3sTo3p, T::k3pTo3d};
  for (const Projectile& p : kProjectiles) {
    const auto sigma = intrashellExcitation(collisionOf(p), quiet.reports);
    for (int32_t i = 0; i < 3; ++i) {
      // u < 0 asks referenceSigma for B = 1, also for the slow projectile.
      expectClose(sigma[i], referenceSigma(p, transitions[i], 0, p.ZP, -1.0, 0.00001 / p.ZP), "intrashell",
                  p);
    }
  }
}

TEST(ExcitationDrivers, SlowProjectileHasNoAntiscreening) {
  // Below the orbital velocity only the screened nucleus acts: removing the target electrons'
  // own term (B) changes nothing, while at 20 MeV/u it raises the cross section.
  const Projectile& slow = kProjectiles[2];
  const Reference r = reference(slow);
  const double bound = 18.0 * 0.75 / (2.0 * 137.036 * r.beta);
  const float sigma = excitationFrom1s(collisionOf(slow), subshellsOf(slow), quiet.reports)[1];
  expectClose(sigma, referenceSigma(slow, T::k1sTo2p, 2, 18.0, 1.0e9, bound), "1s->2p without B", slow);
  const Projectile& fast = kProjectiles[0];
  const double fastBound = 18.0 * 0.75 / (2.0 * 137.036 * reference(fast).beta);
  EXPECT_GT(excitationFrom1s(collisionOf(fast), subshellsOf(fast), quiet.reports)[1],
            1.01 * referenceSigma(fast, T::k1sTo2p, 2, 18.0, 1.0e9, fastBound));
}

class InTemporaryDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/ionization_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

TEST_F(InTemporaryDirectory, OnlyTheLastQuadratureFailureStays) {
  logQuadratureFailure("messerr.fil", 3, 1, 123.456f, 0.25f);
  logQuadratureFailure("messerr.fil", 7, 4, 0.5f, 1.0e-3f);
  std::string expected;
  for (const std::string& line : freeFormLines({" n= ", int32_t{7}, "  ier= ", int32_t{4}}))
    expected += line + "\r\n";
  for (const std::string& line : freeFormLines({" result= ", 0.5f, " abserr= ", 1.0e-3f}))
    expected += line + "\r\n";
  EXPECT_EQ(read("messerr.fil"), expected);
  EXPECT_NE(expected.find("n= "), std::string::npos);
}

TEST_F(InTemporaryDirectory, FiniteOverTheAcceptedInputs) {
  // Every driver on parameters that the ionization model leaves for bare, dressed and nearly
  // full projectiles; the quadratures' own messages stay on the captured console.
  struct Dressing {
    float y1s, y2s, y2p, y3s, y3p, y3d;
  };
  const Dressing dressings[] = {{0, 0, 0, 0, 0, 0}, {2, 2, 3, 0, 0, 0}, {2, 2, 6, 2, 6, 10}};
  for (float ZP : {1.0f, 18.0f, 92.0f}) {
    for (float ZT : {1.0f, 92.0f}) {
      for (float E : {0.001f, 1.0f, 1000.0f}) {
        for (const Dressing& d : dressings) {
          if (d.y1s + d.y2s + d.y2p + d.y3s + d.y3p + d.y3d > ZP) continue;
          Collision c;
          c.ZP = ZP;
          c.ZT = ZT;
          c.energy = E;
          c.mean.y1s = d.y1s;
          c.mean.y2s = d.y2s;
          c.mean.y2p = d.y2p;
          c.mean.y3s = d.y3s;
          c.mean.y3p = d.y3p;
          c.mean.y3d = d.y3d;
          SubshellParameters subshells;
          ionizationGroups(c, subshells);
          std::vector<float> sigma;
          for (float v : excitationFrom1s(c, subshells, quiet.reports)) sigma.push_back(v);
          for (float v : excitationFromShell2(c, subshells, quiet.reports)) sigma.push_back(v);
          for (float v : excitationFromShell3(c, subshells, quiet.reports)) sigma.push_back(v);
          for (float v : intrashellExcitation(c, quiet.reports)) sigma.push_back(v);
          for (size_t i = 0; i < sigma.size(); ++i) {
            ASSERT_TRUE(std::isfinite(sigma[i]))
                << "ZP " << ZP << " ZT " << ZT << " E " << E << " value " << i;
          }
        }
      }
    }
  }
}

}  // namespace

// Hydrogenic form-factor terms of the excitation integrals, times the target factor.
#include "ionization/excitation_integrand.h"

#include <cmath>

namespace {

// base^exponent by repeated multiplication; a negative exponent gives the reciprocal.
double power(double base, int32_t exponent) {
  // Only formFactor1sToShell can ask for a negative exponent: at n = 2 it needs lower to the power
  // −1.
  if (exponent < 0) return 1.0 / power(base, -exponent);
  double result = 1.0;
  for (int32_t i = 0; i < exponent; ++i) result *= base;
  return result;
}

// 1s to all states of shell n.
double formFactor1sToShell(double x, int32_t n) {
  const double inverse = 1.0 / n;
  const double x2 = x * x;
  const double lower = x2 + (1.0 - inverse) * (1.0 - inverse);
  const double upper = x2 + (1.0 + inverse) * (1.0 + inverse);
  // This has to agree with the separate subshell terms. At n = 2 the numerator factor cancels
  // against lower and leaves 64/(x·(x² + 9/4)⁵), which is exactly the sum of the k1sTo2s and
  // k1sTo2p cases.
  return (512.0 / (3.0 * n * n * n)) * (3.0 * x2 + 1.0 - inverse * inverse) * power(lower, n - 3) /
         (x * power(upper, n + 3));
}

// Takes x², not x, as do the two polynomials that follow, so x12 here is the twelfth power of x
// itself.
double polynomial3s(double x2) {
  const double x4 = x2 * x2, x6 = x4 * x2, x8 = x4 * x4, x10 = x8 * x2, x12 = x6 * x6;
  return 8916100448256.0 * x12 - 29926726041600.0 * x10 + 30668348194816.0 * x8 - 8858288259072.0 * x6 +
         251535458304.0 * x4 + 110475272192.0 * x2 + 4250070016.0;
}

double polynomial3p(double x2) {
  const double x4 = x2 * x2, x6 = x4 * x2, x8 = x4 * x4, x10 = x8 * x2, x12 = x6 * x6, x14 = x12 * x2,
               x16 = x8 * x8;
  return 1663958291400622080.0 * x16 - 4406408297033236480.0 * x14 + 5938158836408909824.0 * x12 -
         3840965475873849344.0 * x10 + 1282657966809415680.0 * x8 - 202983556023058432.0 * x6 +
         14537737373745152.0 * x4 + 93857970651136.0 * x2 + 17287767654400.0;
}

double polynomial3d(double x2) {
  const double x4 = x2 * x2, x6 = x4 * x2, x8 = x4 * x4, x10 = x8 * x2, x12 = x6 * x6, x14 = x12 * x2;
  return 68475651442606080.0 * x14 - 145466178628747264.0 * x12 + 202385937093623808.0 * x10 -
         63716724599422976.0 * x8 + 10278119806074880.0 * x6 - 161336067620864.0 * x4 +
         2413468581888.0 * x2 + 3913158230016.0;
}

// Exact powers of 2, 3 and 5 of the coefficients.
constexpr double k2p16 = 65536.0;
constexpr double k2p18 = 262144.0;
constexpr double k2p20 = 1048576.0;
constexpr double k2p22 = 4194304.0;
constexpr double k2p24 = 16777216.0;
constexpr double k2p25 = 33554432.0;
constexpr double k2p30 = 1073741824.0;
constexpr double k3p6 = 729.0;
constexpr double k3p7 = 2187.0;
constexpr double k3p9 = 19683.0;

// Needs x > 0: many of the terms divide by x and grow without limit towards 0, while those with x
// in the numerator vanish there. The shell number n is read by the whole-shell case alone; the
// other cases have their shells built into the coefficients.
double formFactor(ExcitationTransition transition, int32_t n, double x) {
  const double x2 = x * x, x4 = x2 * x2, x6 = x4 * x2, x8 = x4 * x4, x10 = x8 * x2, x12 = x6 * x6;
  switch (transition) {
    case ExcitationTransition::k1sTo2s:
      return 64.0 * x / power(x2 + 9.0 / 4.0, 6);
    case ExcitationTransition::k1sTo2p:
      return 144.0 / (x * power(x2 + 9.0 / 4.0, 6));
    case ExcitationTransition::k1sTo3s: {
      const double s = 27.0 * x2 + 16.0;
      return 1119744.0 * x * s * s / power(9.0 * x2 + 16.0, 8);
    }
    case ExcitationTransition::k1sTo3p: {
      const double s = 27.0 * x2 + 16.0;
      return 2985984.0 * s * s / (x * power(9.0 * x2 + 16.0, 8));
    }
    case ExcitationTransition::k1sTo3d:
      return 573308928.0 * x / power(9.0 * x2 + 16.0, 8);
    case ExcitationTransition::k1sToShellN:
      return formFactor1sToShell(x, n);
    case ExcitationTransition::k2sTo3s: {
      const double s = 3888.0 * x4 - 6984.0 * x2 + 2875.0;
      return k2p18 * k3p7 * x * s * s / power(36.0 * x2 + 25.0, 10);
    }
    case ExcitationTransition::k2sTo3p: {
      const double s = 3888.0 * x4 - 5040.0 * x2 + 625.0;
      return 2.0 * 27648.0 * 27648.0 * s * s / (x * power(36.0 * x2 + 25.0, 10));
    }
    case ExcitationTransition::k2sTo3d: {
      const double s = 18.0 * x2 - 25.0;
      // The factors are written as doubles because 2·65536·65536 = 2³³ would not fit a 32-bit
      // integer product.
      return 2.0 * 65536.0 * 65536.0 * k3p7 * x * s * s / power(36.0 * x2 + 25.0, 10);
    }
    case ExcitationTransition::k2pTo3s: {
      const double s = 11664.0 * x4 - 14040.0 * x2 + 625.0;
      return k2p16 * k3p7 * s * s / (x * power(36.0 * x2 + 25.0, 10));
    }
    case ExcitationTransition::k2pTo3p:
      // The quadratic in x² has a negative discriminant (23400² < 4·34992·6875), so this term
      // stays positive without being written as a square.
      return k2p25 * k3p9 * x * (34992.0 * x4 - 23400.0 * x2 + 6875.0) / power(36.0 * x2 + 25.0, 10);
    case ExcitationTransition::k2pTo3d:
      return k2p24 * k3p6 * 25.0 * (27216.0 * x4 - 5400.0 * x2 + 3125.0) / (x * power(36.0 * x2 + 25.0, 10));
    case ExcitationTransition::k2sToShell4:
      return k2p20 * (65536.0 * x8 - 163840.0 * x6 + 98816.0 * x4 + 5120.0 * x2 + 405.0) /
             (x * power(16.0 * x2 + 9.0, 9));
    case ExcitationTransition::k2pToShell4:
      return k2p22 *
             (150994944.0 * x12 - 169869312.0 * x10 + 171376640.0 * x8 + 30031872.0 * x6 + 11093760.0 * x4 +
              3149280.0 * x2 + 94041.0) /
             (x * power(16.0 * x2 + 9.0, 12));
    case ExcitationTransition::k3sToShell4:
      return 18345885696.0 * polynomial3s(x2) / (x * power(144.0 * x2 + 49.0, 11));
    case ExcitationTransition::k3pToShell4:
      return k2p30 * k3p6 * polynomial3p(x2) / (x * power(144.0 * x2 + 49.0, 14));
    case ExcitationTransition::k3dToShell4:
      return 25048249270272.0 * polynomial3d(x2) / (5.0 * x * power(144.0 * x2 + 49.0, 14));
    case ExcitationTransition::k2sTo2p: {
      // Squaring lets the term touch zero at x = 1 without changing sign.
      const double s = 1.0 - x2;
      return 18.0 * s * s / (x * power(1.0 + x2, 8));
    }
    case ExcitationTransition::k3sTo3p: {
      const double s = 128.0 - 1392.0 * x2 + 3888.0 * x4 - 2187.0 * x6;
      return 110592.0 * s * s / (x * power(9.0 * x2 + 4.0, 12));
    }
    case ExcitationTransition::k3pTo3d:
      return 2949120.0 * (76545.0 * x8 - 81648.0 * x6 + 30816.0 * x4 - 3840.0 * x2 + 256.0) /
             (x * power(9.0 * x2 + 4.0, 12));
  }
  // Every enumerator returns from its own case, so only a value outside the enumeration gets here.
  // A new transition needs a case above, or it silently contributes 0.
  return 0.0;
}

}  // namespace

// The record is read through the pointer at each evaluation, so it must outlive the quadrature.
// crossSection passes its own copy of the parameters, which keeps one transition's settings out of
// the next.
float excitationIntegrand(float& x, void* USERDATA) {
  const ExcitationIntegrandParameters& parameters = *static_cast<const ExcitationIntegrandParameters*>(USERDATA);
  // Widened before any power is taken: already at x = 2 the denominator (144·4 + 49)¹⁴ = 625¹⁴ is
  // about 1.4·10³⁹, beyond the largest float.
  const double xd = static_cast<double>(x);
  const double q = static_cast<double>(parameters.Z) * xd;
  const double q2 = q * q;
  const double A2 = static_cast<double>(parameters.A) * static_cast<double>(parameters.A);
  const double nucleus = q2 / (q2 + A2);
  const double shielded = A2 / (A2 + q2);
  // The two fractions add up to 1. At q = A both are 0.5, so G = 0.25 + 0.75·B/ZT; far above A it
  // tends to 1 + B/ZT. Towards q = 0 it falls as q², or faster when B is 0, which outweighs the
  // 1/x of the form factors and keeps the integrand finite at very small lower bounds.
  const double G = nucleus * nucleus +
                   static_cast<double>(parameters.B) * (1.0 - shielded * shielded) / static_cast<double>(parameters.ZT);
  // An overflowing denominator alone gives 0, but once the numerator overflows too the quotient is
  // NaN, as with x¹⁶ at x = 10²⁰. The finiteness test therefore has to come before the narrowing
  // to float.
  const double value = formFactor(parameters.transition, parameters.n, xd) * G;
  // Far out on the mapped range the denominators overflow even in double (x beyond about
  // 10⁹ for (144x² + 49)¹⁴), where the term lies far below the float range anyway.
  if (!std::isfinite(value)) return 0.0f;
  return static_cast<float>(value);
}

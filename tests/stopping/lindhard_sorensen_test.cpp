#include <gtest/gtest.h>

#include <cmath>

#include "stopping/lindhard_sorensen.h"
#include "stopping/stopping_model.h"

namespace {

constexpr double kAlpha = 1.0 / 137.035999084;
constexpr double kPi = 3.14159265358979323846;

TEST(LindhardSorensen, ArgumentOfTheGammaFunction) {
  // Γ(1 + i) = 0.49801566811836604 − 0.15494982830181069 i.
  EXPECT_NEAR(argGamma(1.0, 1.0), std::atan2(-0.15494982830181069, 0.49801566811836604), 2.0e-12);
  // Continuous branch: arg Γ(x + iy) − arg Γ(x − 1 + iy) = arg(x − 1 + iy) also where the sum
  // passes π (x = 7 is computed by the series alone, x = 6 by one recurrence step).
  EXPECT_NEAR(argGamma(7.0, 30.0) - argGamma(6.0, 30.0), std::atan2(30.0, 6.0), 1.0e-11);
  EXPECT_GT(argGamma(0.5, 30.0), kPi);
}

// Check values for U (z = 92) of the model document, point nucleus.
TEST(LindhardSorensen, UraniumCheckValues) {
  EXPECT_NEAR(lindhardSorensen(92.0, speedAt(93.1494).beta), -0.568, 0.002);
  EXPECT_NEAR(lindhardSorensen(92.0, speedAt(380.9932).beta), 0.554, 0.002);
  EXPECT_NEAR(lindhardSorensen(92.0, speedAt(995.369).beta), 1.120, 0.002);
}

// For z = 1 the correction is Bloch's term plus the lowest-order Mott term (F. Bloch 1933;
// S.P. Ahlen, Rev. Mod. Phys. 52 (1980) 121) within 2·10⁻⁴.
TEST(LindhardSorensen, EqualsBlochPlusMottForProtons) {
  for (const double E : {2.0, 10.0, 100.0, 1000.0}) {
    const double beta = speedAt(E).beta;
    const double y = kAlpha / beta;
    double bloch = 0.0;
    for (int n = 1; n <= 100000; ++n) bloch -= y * y / (n * (static_cast<double>(n) * n + y * y));
    EXPECT_NEAR(lindhardSorensen(1.0, beta), bloch + kPi * kAlpha * beta / 2.0, 2.0e-4) << E;
  }
}

// The extrapolated sum against the plain partial sums at k = 16000 and 32000, themselves
// extrapolated once (their remainder goes as 1/k): within the 10⁻⁵ of the extrapolation.
TEST(LindhardSorensen, ExtrapolatedSumMatchesLongPartialSums) {
  for (const double z : {1.0, 26.0, 92.0}) {
    for (const double E : {8.0, 100.0, 1000.0}) {
      const double beta = speedAt(E).beta;
      const double longSum = 2.0 * lindhardSorensenTruncated(z, beta, 32000) - lindhardSorensenTruncated(z, beta, 16000);
      EXPECT_NEAR(lindhardSorensen(z, beta), longSum, 1.5e-5) << "z " << z << " at " << E;
    }
  }
}

}  // namespace

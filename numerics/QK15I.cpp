#include <algorithm>
#include <cmath>

#include "numerics/machine.h"
#include "numerics/quadpack.h"

namespace {
// Abscissae of the 15-point Kronrod rule: XGK(2), XGK(4), XGK(6) are the 7-point Gauss
// abscissae, the others added by the Kronrod extension; XGK(8) is the centre.
constexpr float XGK[8] = {0.9914553711208126f, 0.9491079123427585f, 0.8648644233597691f,
                          0.7415311855993944f, 0.5860872354676911f, 0.4058451513773972f,
                          0.2077849550078985f, 0.0000000000000000f};
// Weights of the 15-point Kronrod rule.
constexpr float WGK[8] = {0.02293532201052922f, 0.06309209262997855f, 0.1047900103222502f,
                          0.1406532597155259f,  0.1690047266392679f,  0.1903505780647854f,
                          0.2044329400752989f,  0.2094821410847278f};
// Weights of the 7-point Gauss rule, zero at the Kronrod-only abscissae.
constexpr float WG[8] = {0.0000000000000000f, 0.1294849661688697f, 0.0000000000000000f,
                         0.2797053914892767f, 0.0000000000000000f, 0.3818300505051189f,
                         0.0000000000000000f, 0.4179591836734694f};
}  // namespace

// The integrand in t is g(t) = (F(x) [+ F(-x) for INF = 2]) / t / t. The sums run in the
// published order: the centre first, then the pairs of abscissae from the ends inwards.
void QK15I(QuadratureIntegrand F, float BOUN, int32_t INF, float A, float B, float& RESULT,
           float& ABSERR, float& RESABS, float& RESASC, QuadratureCaller& caller) {
  auto xgk = [](int32_t j) { return XGK[j - 1]; };
  auto wgk = [](int32_t j) { return WGK[j - 1]; };
  auto wg = [](int32_t j) { return WG[j - 1]; };
  const float EPMACH = r2mach(4, caller.messages);
  const float UFLOW = r2mach(1, caller.messages);
  const float DINF = static_cast<float>(std::min(1, INF));

  // The abscissa of t. F receives it by reference, as a function argument does, and for
  // INF = 2 a separate copy of its negative.
  auto abscissa = [&](float t) { return BOUN + (DINF * (1.0f - t)) / t; };
  auto negated = [&](float X) {
    float MINUSX = -X;
    return F(MINUSX, caller.userData);
  };

  const float CENTR = 0.5f * (A + B);
  const float HLGTH = 0.5f * (B - A);
  float TABSC1 = abscissa(CENTR);
  float FVAL1 = F(TABSC1, caller.userData);
  if (INF == 2) FVAL1 = FVAL1 + negated(TABSC1);
  const float FC = (FVAL1 / CENTR) / CENTR;

  float RESG = wg(8) * FC;
  float RESK = wgk(8) * FC;
  RESABS = std::fabs(RESK);
  float FV1[7];
  float FV2[7];
  for (int32_t J = 1; J <= 7; ++J) {
    const float ABSC = HLGTH * xgk(J);
    const float ABSC1 = CENTR - ABSC;
    const float ABSC2 = CENTR + ABSC;
    TABSC1 = abscissa(ABSC1);
    float TABSC2 = abscissa(ABSC2);
    FVAL1 = F(TABSC1, caller.userData);
    float FVAL2 = F(TABSC2, caller.userData);
    if (INF == 2) FVAL1 = FVAL1 + negated(TABSC1);
    if (INF == 2) FVAL2 = FVAL2 + negated(TABSC2);
    FVAL1 = (FVAL1 / ABSC1) / ABSC1;
    FVAL2 = (FVAL2 / ABSC2) / ABSC2;
    FV1[J - 1] = FVAL1;
    FV2[J - 1] = FVAL2;
    const float FSUM = FVAL1 + FVAL2;
    RESG = RESG + wg(J) * FSUM;
    RESK = RESK + wgk(J) * FSUM;
    RESABS = RESABS + wgk(J) * (std::fabs(FVAL1) + std::fabs(FVAL2));
  }
  const float RESKH = RESK * 0.5f;
  RESASC = wgk(8) * std::fabs(FC - RESKH);
  for (int32_t J = 1; J <= 7; ++J) {
    RESASC = RESASC + wgk(J) * (std::fabs(FV1[J - 1] - RESKH) + std::fabs(FV2[J - 1] - RESKH));
  }
  RESULT = RESK * HLGTH;
  RESASC = RESASC * HLGTH;
  RESABS = RESABS * HLGTH;
  ABSERR = std::fabs((RESK - RESG) * HLGTH);
  if (RESASC != 0.0f && ABSERR != 0.0f) {
    ABSERR = RESASC * std::min(1.0f, std::pow(200.0f * ABSERR / RESASC, 1.5f));
  }
  if (RESABS > UFLOW / (50.0f * EPMACH)) ABSERR = std::max((EPMACH * 50.0f) * RESABS, ABSERR);
}

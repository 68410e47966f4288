#include <algorithm>
#include <cmath>

#include "numerics/eqdif3.h"

// Root of root function IROOT between B and C by a secant and bisection iteration on
// the interpolating polynomial of the last step. On entry FB = G(B), FC = G(C) with opposite
// signs; on return B is the root to within RE*|B| + AE (or after 50 evaluations), or the
// point where G vanished, or where G set N to 0.
void SDZRO(float& AE, OdeRootFunction F, float& H, int32_t& N, int32_t& NQ, int32_t& IROOT, float& RE,
           float& T, float* YH, float& UROUND, float& B, float& C, float& FB, float& FC, float* Y,
           void* USERDATA) {
  const float ER = 4.0f * UROUND;
  const float RW = std::max(RE, ER);
  int32_t IC = 0;
  float ACBS = std::fabs(B - C);
  float A = C;
  float FA = FC;
  int32_t KOUNT = 0;
  for (;;) {
    // Keep B the end with the smaller function value.
    if (std::fabs(FC) < std::fabs(FB)) {
      A = B;
      FA = FB;
      B = C;
      FB = FC;
      C = A;
      FC = FA;
    }
    const float CMB = 0.5f * (C - B);
    const float ACMB = std::fabs(CMB);
    const float TOL = RW * std::fabs(B) + AE;
    if (ACMB <= TOL) return;
    if (KOUNT > 50) return;
    // The new iterate B + P/Q, arranged with P >= 0 to avoid overflow.
    float P = (B - A) * FB;
    float Q = FA - FB;
    if (P < 0.0f) {
      P = -P;
      Q = -Q;
    }
    A = B;
    FA = FB;
    IC = IC + 1;
    bool bisected = false;
    if (IC >= 4) {
      if (8.0f * ACMB >= ACBS) {
        // The bracket did not shrink enough in four iterations.
        B = 0.5f * (C + B);
        bisected = true;
      } else {
        IC = 0;
      }
    }
    if (!bisected) {
      ACBS = ACMB;
      if (P <= std::fabs(Q) * TOL) {
        B = B + fortranSign(TOL, CMB);
      } else if (P < CMB * Q) {
        B = B + P / Q;
      } else {
        B = 0.5f * (C + B);
      }
    }
    SDNTP(H, 0, N, NQ, T, B, YH, Y);
    FB = F(N, B, Y, IROOT, USERDATA);
    if (N == 0) return;
    if (FB == 0.0f) return;
    KOUNT = KOUNT + 1;
    if (fortranSign(1.0f, FB) == fortranSign(1.0f, FC)) {
      C = A;
      FC = FA;
    }
  }
}

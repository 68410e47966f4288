#include <algorithm>
#include <cmath>

#include "numerics/eqdif3.h"
#include "numerics/linpack.h"

// One corrector iteration. On entry SAVE2 holds F at the current iterate and SAVE1 the
// correction accumulated so far; on return SAVE1 is the new correction and D the RMS norm of
// its weighted change. Functional iteration for MITER 0; otherwise a Newton step with the
// factored iteration matrix (dense, banded or the user's solver).
void SDCOR(float* DFDY, float* EL, OdeMassMatrix FA, float& H, int32_t& IMPL, int32_t* IPVT,
           int32_t& MATDIM, int32_t& MITER, int32_t& ML, int32_t& MU, int32_t& N, int32_t& NDE, int32_t& NQ,
           float& T, OdeUserSolver USERS, float* Y, float* YH, float* YWT, bool& EVALFA, float* SAVE1,
           float* SAVE2, float* A, float& D, int32_t& JSTATE, void* USERDATA,
           const FactorExtents* EXTENTS) {
  const float* YH2 = YH + N;  // the scaled first derivative, column 2 of YH
  auto a = [A, &MATDIM](int32_t I, int32_t J) -> float& { return A[(I - 1) + (J - 1) * MATDIM]; };
  // The matrix A of the implicit form, evaluated afresh unless the caller has just formed it.
  auto evaluateA = [&](float* at) {
    if (EVALFA) {
      FA(N, T, Y, at, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return false;
      }
    } else {
      EVALFA = true;
    }
    return true;
  };
  // The Newton correction, now in SAVE2, is added to SAVE1; D is its weighted RMS norm.
  auto accumulate = [&]() {
    for (int32_t I = 0; I < N; ++I) {
      SAVE1[I] = SAVE1[I] + SAVE2[I];
      SAVE2[I] = SAVE2[I] / YWT[I];
    }
    D = SNRM2(N, SAVE2, 1) / std::sqrt(static_cast<float>(N));
  };

  if (MITER == 0) {
    for (int32_t I = 0; I < N; ++I) SAVE1[I] = (H * SAVE2[I] - YH2[I] - SAVE1[I]) / YWT[I];
    D = SNRM2(N, SAVE1, 1) / std::sqrt(static_cast<float>(N));
    for (int32_t I = 0; I < N; ++I) SAVE1[I] = H * SAVE2[I] - YH2[I];
  } else if (MITER == 1 || MITER == 2) {
    if (IMPL == 0) {
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I] - YH2[I] - SAVE1[I];
    } else if (IMPL == 1) {
      if (!evaluateA(A)) return;
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I];
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = 1; I <= N; ++I) SAVE2[I - 1] = SAVE2[I - 1] - a(I, J) * (YH2[J - 1] + SAVE1[J - 1]);
      }
    } else if (IMPL == 2) {
      if (!evaluateA(A)) return;
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I] - A[I] * (YH2[I] + SAVE1[I]);
    }
    SGESL(DFDY, MATDIM, N, IPVT, SAVE2, 0, EXTENTS);
    accumulate();
  } else if (MITER == 4 || MITER == 5) {
    if (IMPL == 0) {
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I] - YH2[I] - SAVE1[I];
    } else if (IMPL == 1) {
      if (!evaluateA(A + ML)) return;
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I];
      const int32_t MW = ML + 1 + MU;
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = std::max(ML + 1, MW + 1 - J); I <= std::min(MW + N - J, MW + ML); ++I) {
          SAVE2[I + J - MW - 1] = SAVE2[I + J - MW - 1] - a(I, J) * (YH2[J - 1] + SAVE1[J - 1]);
        }
      }
    } else if (IMPL == 2) {
      if (!evaluateA(A)) return;
      for (int32_t I = 0; I < N; ++I) SAVE2[I] = H * SAVE2[I] - A[I] * (YH2[I] + SAVE1[I]);
    }
    SGBSL(DFDY, MATDIM, N, ML, MU, IPVT, SAVE2, 0);
    accumulate();
  } else if (MITER == 3) {
    int32_t IFLAG = 2;
    USERS(Y, YH + N, YWT, SAVE1, SAVE2, T, H, EL[(NQ - 1) * 13], IMPL, N, NDE, IFLAG, USERDATA);
    if (N == 0) {
      JSTATE = 10;
      return;
    }
    accumulate();
  }
}

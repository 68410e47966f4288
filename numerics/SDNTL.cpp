#include <algorithm>
#include <cmath>

#include "numerics/eqdif3.h"
#include "numerics/linpack.h"

namespace {
constexpr float RMINIT = 10000.0f;  // largest step growth on the first step of a fresh start
}  // namespace

// Start (JTASK 0) and restart at order 1 (JTASK 2): the derivative column YH(:,2) from a fresh
// F evaluation (solved with A for the implicit forms) and the first step size from the size
// of that derivative. JTASK -1: the caller changed the step size, the method or the
// iteration from outside; the coefficients and YH are brought into line with the change.
void SDNTL(float& EPS, OdeRhs F, OdeMassMatrix FA, float& HMAX, float& HOLD, int32_t& IMPL, int32_t& JTASK,
           int32_t& MATDIM, int32_t& MAXORD, int32_t& MINT, int32_t& MITER, int32_t& ML, int32_t& MU,
           int32_t& N, int32_t& NDE, float* SAVE1, float& T, float& UROUND, OdeUserSolver USERS, float* Y,
           float* YWT, float& H, int32_t& MNTOLD, int32_t& MTROLD, int32_t& NFE, float& RC, float* YH,
           float* A, bool& CONVRG, float* EL, float* FAC, bool& IER, int32_t* IPVT, int32_t& NQ,
           int32_t& NWAIT, float& RH, float& RMAX, float* SAVE2, float* TQ, float& TREND, int32_t& ISWFLG,
           int32_t& JSTATE, void* USERDATA) {
  IER = false;
  if (JTASK < 0) {
    if (MITER != MTROLD) {
      MTROLD = MITER;
      RC = 0.0f;
      CONVRG = false;
    }
    if (MINT != MNTOLD) {
      MNTOLD = MINT;
      const float OLDL0 = EL[(NQ - 1) * 13];
      SDCST(MAXORD, MINT, ISWFLG, EL, TQ);
      RC = RC * EL[(NQ - 1) * 13] / OLDL0;
      NWAIT = NQ + 2;
    }
    if (H != HOLD) {
      NWAIT = NQ + 2;
      RH = H / HOLD;
      SDSCL(HMAX, N, NQ, RMAX, HOLD, RC, RH, YH);
    }
    return;
  }
  if (JTASK == 0) {
    SDCST(MAXORD, MINT, ISWFLG, EL, TQ);
    RMAX = RMINIT;
  }
  RC = 0.0f;
  CONVRG = false;
  TREND = 1.0f;
  NQ = 1;
  NWAIT = 3;
  F(N, T, Y, SAVE2, USERDATA);
  if (N == 0) {
    JSTATE = 6;
    return;
  }
  NFE = NFE + 1;
  if (IMPL != 0) {
    int32_t INFO = 0;
    if (MITER == 3) {
      int32_t IFLAG = 0;
      USERS(Y, YH, YWT, SAVE1, SAVE2, T, H, EL[0], IMPL, N, NDE, IFLAG, USERDATA);
      if (IFLAG == -1) {
        IER = true;
        return;
      }
      if (N == 0) {
        JSTATE = 10;
        return;
      }
    } else if (IMPL == 1) {
      if (MITER == 1 || MITER == 2) {
        FA(N, T, Y, A, MATDIM, ML, MU, NDE, USERDATA);
        if (N == 0) {
          JSTATE = 9;
          return;
        }
        SGEFA(A, MATDIM, N, IPVT, INFO);
        if (INFO != 0) {
          IER = true;
          return;
        }
        SGESL(A, MATDIM, N, IPVT, SAVE2, 0);
      } else if (MITER == 4 || MITER == 5) {
        FA(N, T, Y, A + ML, MATDIM, ML, MU, NDE, USERDATA);
        if (N == 0) {
          JSTATE = 9;
          return;
        }
        SGBFA(A, MATDIM, N, ML, MU, IPVT, INFO);
        if (INFO != 0) {
          IER = true;
          return;
        }
        SGBSL(A, MATDIM, N, ML, MU, IPVT, SAVE2, 0);
      }
    } else if (IMPL == 2) {
      FA(N, T, Y, A, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return;
      }
      for (int32_t I = 0; I < NDE; ++I) {
        if (A[I] == 0.0f) {
          IER = true;
          return;
        }
        SAVE2[I] = SAVE2[I] / A[I];
      }
      for (int32_t I = NDE; I < N; ++I) A[I] = 0.0f;
    }
  }
  for (int32_t I = 0; I < NDE; ++I) SAVE1[I] = SAVE2[I] / YWT[I];
  float SUM = SNRM2(NDE, SAVE1, 1);
  const float SUM0 = 1.0f / std::max(1.0f, std::fabs(T));
  const float SMAX = std::max(SUM0, SUM);
  const float SMIN = std::min(SUM0, SUM);
  const float RATIO = SMIN / SMAX;
  SUM = SMAX * std::sqrt(1.0f + RATIO * RATIO) / std::sqrt(static_cast<float>(NDE));
  H = fortranSign(std::min(2.0f * EPS / SUM, std::fabs(H)), H);
  for (int32_t I = 0; I < N; ++I) YH[N + I] = H * SAVE2[I];
  if (MITER == 2 || MITER == 5 || ISWFLG == 3) {
    for (int32_t I = 0; I < N; ++I) FAC[I] = std::sqrt(UROUND);
  }
}

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numerics/eqdif3.h"
#include "numerics/linpack.h"

namespace {
constexpr float BIAS1 = 1.3f;   // safety factor of the step ratio at order NQ - 1
constexpr float BIAS2 = 1.2f;   // ... at order NQ
constexpr float BIAS3 = 1.4f;   // ... at order NQ + 1
constexpr int32_t MXFAIL = 3;   // error-test failures before a restart at order 1
constexpr int32_t MXITER = 3;   // corrector iterations per attempt
constexpr int32_t MXTRY = 50;   // attempts per step
constexpr float RCTEST = 0.3f;  // drift of H*EL(1,NQ) that calls for a new iteration matrix
constexpr float RMFAIL = 2.0f;  // largest step growth after a failed attempt
constexpr float RMNORM = 10.0f; // largest step growth after a change of step size or order
constexpr float TRSHLD = 1.0f;  // a step ratio must exceed this to change H

// Where the published routine jumps to within one step.
enum class Phase { Attempt, CorrectorStart, CorrectorFailure, Converged };
}  // namespace

// One step of the integration from T: prediction, corrector iteration, local error test and
// the choice of the next step size and order, with the automatic switch between the Adams
// and BDF families when ISWFLG = 3. Failed attempts are retried with a smaller step; the
// step routine's own flags (NTRY, NFAIL, ITER, BND, SWITCH) belong to this call only, IER
// lasts from one step to the next in the caller's SAVED.
void SDSTP(float& EPS, OdeRhs F, OdeMassMatrix FA, float& HMAX, int32_t& IMPL, OdeJacobian JACOBN,
           int32_t& MATDIM, int32_t& MAXORD, int32_t& MINT, int32_t& MITER, int32_t& ML, int32_t& MU,
           int32_t& N, int32_t& NDE, float* YWT, float& UROUND, OdeUserSolver USERS, float& AVGH,
           float& AVGORD, float& H, float& HUSED, int32_t& JTASK, int32_t& MNTOLD, int32_t& MTROLD,
           int32_t& NFE, int32_t& NJE, int32_t& NQUSED, int32_t& NSTEP, float& T, float* Y, float* YH,
           float* A, bool& CONVRG, float* DFDY, float* EL, float* FAC, float& HOLD, int32_t* IPVT,
           int32_t& JSTATE, int32_t& NQ, int32_t& NWAIT, float& RC, float& RMAX, float* SAVE1,
           float* SAVE2, float* TQ, float& TREND, int32_t& ISWFLG, int32_t& MTRSV, int32_t& MXRDSV,
           StepControlSaved& SAVED, void* USERDATA, const OdeRhsStructure* FSTRUCT) {
  bool& IER = SAVED.IER;
  // N as it was on entry: a user function may set N to 0, and YH keeps its leading dimension.
  int32_t NSV = N;  // passed on by reference
  auto yh = [YH, NSV](int32_t I, int32_t J) -> float& {
    return YH[(I - 1) + static_cast<std::ptrdiff_t>(J - 1) * NSV];
  };
  auto el = [EL](int32_t I, int32_t J) -> float& { return EL[(I - 1) + (J - 1) * 13]; };
  auto tq = [TQ](int32_t I, int32_t J) -> float { return TQ[(I - 1) + (J - 1) * 3]; };
  // The first row of the matrix region: scratch for the stiffness estimate in the Adams phase.
  auto scratchRow = [DFDY, &MATDIM](int32_t I) -> float& { return DFDY[(I - 1) * MATDIM]; };
  auto copySolution = [&]() {
    for (int32_t I = 1; I <= NSV; ++I) Y[I - 1] = yh(I, 1);
  };
  // RMS norm of the first NDE entries of SAVE2, normalised by an error constant.
  auto errorNorm = [&](float constant) {
    return SNRM2(NDE, SAVE2, 1) / (constant * std::sqrt(static_cast<float>(NDE)));
  };
  // The step-size ratio that would keep the error ERR of order ORDER - 1 at BIAS*EPS.
  auto ratio = [&](float BIAS, float ERR, int32_t ORDER) {
    return 1.0f / std::max(UROUND, BIAS * std::pow(ERR / EPS, 1.0f / static_cast<float>(ORDER)));
  };
  float BND = 0.0f;
  bool SWITCH = false;
  int32_t NTRY = 0;
  const float TOLD = T;
  int32_t NFAIL = 0;
  int32_t ITER = 0;
  float D = 0.0f, D1 = 0.0f, CTEST = 0.0f, ETEST = 0.0f, ERDN = 0.0f;
  float NUMER = 0.0f, Y0NRM = 0.0f, RH = 0.0f;
  bool EVALJC = false, EVALFA = false;
  auto restart = [&]() {
    SDNTL(EPS, F, FA, HMAX, HOLD, IMPL, JTASK, MATDIM, MAXORD, MINT, MITER, ML, MU, N, NDE, SAVE1, T, UROUND, USERS,
          Y, YWT, H, MNTOLD, MTROLD, NFE, RC, YH, A, CONVRG, EL, FAC, IER, IPVT, NQ, NWAIT, RH, RMAX, SAVE2, TQ,
          TREND, ISWFLG, JSTATE, USERDATA);
  };
  // Returns: HOLD = H is recorded on every one.
  auto stepSizeZero = [&]() {
    JSTATE = 2;
    HOLD = H;
    copySolution();
  };
  // A user function set N to 0 during an attempt: the prediction is taken back.
  auto undoAttempt = [&]() {
    T = TOLD;
    SDPSC(-1, NSV, NQ, YH);
    copySolution();
    HOLD = H;
  };
  // FORCED: the stiffness sampling found the functional iteration stalling after a failure.
  auto switchToBdf = [&](bool FORCED) {
    MINT = 2;
    MNTOLD = MINT;
    MITER = MTRSV;
    MTROLD = MITER;
    MAXORD = std::min(MXRDSV, 5);
    if (FORCED) NQ = std::min(NQ, MAXORD);
    RC = 0.0f;
    RMAX = RMNORM;
    TREND = 1.0f;
    SDCST(MAXORD, MINT, ISWFLG, EL, TQ);
    NWAIT = NQ + 2;
  };
  auto switchToAdams = [&]() {
    MINT = 1;
    MNTOLD = MINT;
    MITER = 0;
    MTROLD = MITER;
    MAXORD = std::min(MXRDSV, 12);
    RMAX = RMNORM;
    TREND = 1.0f;
    CONVRG = false;
    SDCST(MAXORD, MINT, ISWFLG, EL, TQ);
    NWAIT = NQ + 2;
  };

  // After a start or restart: a user function that set N to 0, a step size of zero or a
  // singular implicit matrix ends the step.
  auto startFailed = [&]() {
    if (N == 0) {
      HOLD = H;
      return true;
    }
    if (H == 0.0f) {
      stepSizeZero();
      return true;
    }
    if (IER) {
      JSTATE = 4;
      HOLD = H;
      return true;
    }
    return false;
  };

  if (JTASK <= 0) {
    restart();
    if (startFailed()) return;
  }

  // The published routine's jumps become this loop over the phases of an attempt.
  Phase phase = Phase::Attempt;
  for (;;) {
    switch (phase) {
      case Phase::Attempt:
        NTRY = NTRY + 1;
        if (NTRY > MXTRY) {
          JSTATE = 3;
          HOLD = H;
          return;
        }
        T = T + H;
        SDPSC(1, N, NQ, YH);
        EVALJC = (std::fabs(RC - 1.0f) > RCTEST) && (MITER != 0);
        EVALFA = !EVALJC;
        phase = Phase::CorrectorStart;
        break;

      case Phase::CorrectorStart: {
        ITER = 0;
        copySolution();
        F(N, T, Y, SAVE2, USERDATA);
        if (N == 0) {
          JSTATE = 6;
          return undoAttempt();
        }
        NFE = NFE + 1;
        if (EVALJC || IER) {
          SDPST(EL, F, FA, H, IMPL, JACOBN, MATDIM, MITER, ML, MU, N, NDE, NQ, SAVE2, T, USERS, Y, YH, YWT, UROUND,
                NFE, NJE, A, DFDY, FAC, IER, IPVT, SAVE1, ISWFLG, BND, JSTATE, USERDATA, FSTRUCT, &SAVED.extents);
          if (N == 0) return undoAttempt();
          if (IER) {
            phase = Phase::CorrectorFailure;
            break;
          }
          CONVRG = false;
          RC = 1.0f;
        }
        for (int32_t I = 0; I < N; ++I) SAVE1[I] = 0.0f;
        // Up to MXITER corrector iterations; SAVE1 accumulates the correction, D is the RMS
        // norm of the last change and TREND estimates the convergence rate.
        phase = Phase::CorrectorFailure;
        for (;;) {
          SDCOR(DFDY, EL, FA, H, IMPL, IPVT, MATDIM, MITER, ML, MU, N, NDE, NQ, T, USERS, Y, YH, YWT, EVALFA, SAVE1,
                SAVE2, A, D, JSTATE, USERDATA, &SAVED.extents);
          if (N == 0) return undoAttempt();
          if (ISWFLG == 3 && MINT == 1) {
            // The scratch row overwrites the first row of the factors.
            SAVED.extents.known = false;
            // Stiffness sampling: the contraction of the functional iteration bounds the
            // norm of the Jacobian.
            if (ITER == 0) {
              NUMER = SNRM2(N, SAVE1, 1);
              for (int32_t I = 1; I <= N; ++I) scratchRow(I) = SAVE1[I - 1];
              Y0NRM = SNRM2(N, YH, 1);
            } else {
              const float DENOM = NUMER;
              for (int32_t I = 1; I <= N; ++I) scratchRow(I) = SAVE1[I - 1] - scratchRow(I);
              NUMER = SNRM2(N, DFDY, MATDIM);
              if (el(1, NQ) * NUMER <= 100.0f * UROUND * Y0NRM) {
                if (RMAX == RMFAIL) {
                  SWITCH = true;
                  phase = Phase::Converged;
                  break;
                }
              }
              for (int32_t I = 1; I <= N; ++I) scratchRow(I) = SAVE1[I - 1];
              if (DENOM != 0.0f) BND = std::max(BND, NUMER / (DENOM * std::fabs(H) * el(1, NQ)));
            }
          }
          if (ITER > 0) TREND = std::max(0.9f * TREND, D / D1);
          D1 = D;
          CTEST = std::min(2.0f * TREND, 1.0f) * D;
          if (CTEST <= EPS) {
            phase = Phase::Converged;
            break;
          }
          ITER = ITER + 1;
          if (ITER >= MXITER) break;
          for (int32_t I = 1; I <= N; ++I) Y[I - 1] = yh(I, 1) + el(1, NQ) * SAVE1[I - 1];
          F(N, T, Y, SAVE2, USERDATA);
          if (N == 0) {
            JSTATE = 6;
            return undoAttempt();
          }
          NFE = NFE + 1;
        }
        // No convergence in MXITER iterations: with a matrix that may be out of date, it is
        // re-formed and the corrector tried again; otherwise the attempt fails.
        if (phase == Phase::CorrectorFailure && CONVRG) {
          EVALJC = true;
          EVALFA = false;
          phase = Phase::CorrectorStart;
        }
        break;
      }

      case Phase::CorrectorFailure:
        T = TOLD;
        SDPSC(-1, N, NQ, YH);
        NWAIT = NQ + 2;
        if (JTASK != 0 && JTASK != 2) RMAX = RMFAIL;
        if (ITER == 0) {
          RH = 0.3f;
        } else {
          RH = 0.9f * std::pow(EPS / CTEST, 0.2f);
        }
        if (RH * H == 0.0f) return stepSizeZero();
        SDSCL(HMAX, N, NQ, RMAX, H, RC, RH, YH);
        phase = Phase::Attempt;
        break;

      case Phase::Converged: {
        CONVRG = (MITER != 0);
        for (int32_t I = 0; I < NDE; ++I) SAVE2[I] = SAVE1[I] / YWT[I];
        ETEST = errorNorm(tq(2, NQ));
        if (ETEST > EPS) {
          // The error test failed: YH is taken back, and the step size and order chosen anew.
          T = TOLD;
          SDPSC(-1, N, NQ, YH);
          NFAIL = NFAIL + 1;
          if (NFAIL < MXFAIL) {
            if (JTASK != 0 && JTASK != 2) RMAX = RMFAIL;
            const float RH2 = 1.0f / (BIAS2 * std::pow(ETEST / EPS, 1.0f / static_cast<float>(NQ + 1)));
            if (NQ > 1) {
              for (int32_t I = 1; I <= NDE; ++I) SAVE2[I - 1] = yh(I, NQ + 1) / YWT[I - 1];
              ERDN = errorNorm(tq(1, NQ));
              const float RH1 =
                  1.0f / std::max(1.0f, BIAS1 * std::pow(ERDN / EPS, 1.0f / static_cast<float>(NQ)));
              if (RH2 < RH1) {
                NQ = NQ - 1;
                RC = RC * el(1, NQ) / el(1, NQ + 1);
                RH = RH1;
              } else {
                RH = RH2;
              }
            } else {
              RH = RH2;
            }
            NWAIT = NQ + 2;
            if (RH * H == 0.0f) return stepSizeZero();
            SDSCL(HMAX, N, NQ, RMAX, H, RC, RH, YH);
            phase = Phase::Attempt;
            break;
          }
          // MXFAIL failures: the history is assumed to carry errors of the wrong order; the
          // derivative is recomputed and the step retried at order 1.
          NFAIL = 0;
          JTASK = 2;
          copySolution();
          restart();
          RMAX = RMNORM;
          if (startFailed()) return;
          phase = Phase::Attempt;
          break;
        }

        // The step is accepted.
        NSTEP = NSTEP + 1;
        HUSED = H;
        NQUSED = NQ;
        AVGH = (static_cast<float>(NSTEP - 1) * AVGH + H) / static_cast<float>(NSTEP);
        AVGORD = (static_cast<float>(NSTEP - 1) * AVGORD + static_cast<float>(NQ)) / static_cast<float>(NSTEP);
        for (int32_t J = 1; J <= NQ + 1; ++J) {
          const float ELJ = el(J, NQ);
          for (int32_t I = 1; I <= N; ++I) yh(I, J) = yh(I, J) + ELJ * SAVE1[I - 1];
        }
        copySolution();

        // Method switch: HN estimates the step of the non-stiff method (bounded by its
        // stability limit), HS the step of the stiff method.
        if (ISWFLG == 3 && BND != 0.0f) {
          const float EXPONENT = 1.0f / static_cast<float>(NQ + 1);
          if (MINT == 1 && NQ <= 5) {
            float HN = std::fabs(H) / std::max(UROUND, std::pow(ETEST / EPS, EXPONENT));
            HN = std::min(HN, 1.0f / (2.0f * el(1, NQ) * BND));
            const float HS = std::fabs(H) / std::max(UROUND, std::pow(ETEST / (EPS * el(NQ + 1, 1)), EXPONENT));
            if (HS > 1.2f * HN) switchToBdf(false);
          } else if (MINT == 2) {
            const float HS = std::fabs(H) / std::max(UROUND, std::pow(ETEST / EPS, EXPONENT));
            float HN = std::fabs(H) / std::max(UROUND, std::pow(ETEST * el(NQ + 1, 1) / EPS, EXPONENT));
            HN = std::min(HN, 1.0f / (2.0f * el(1, NQ) * BND));
            if (HN >= HS) switchToAdams();
          }
        }
        if (SWITCH) switchToBdf(true);

        // The next step size and order.
        if (JTASK == 0 || JTASK == 2) {
          RH = ratio(BIAS2, ETEST, NQ + 1);
          if (RH > TRSHLD) SDSCL(HMAX, N, NQ, RMAX, H, RC, RH, YH);
        } else if (NWAIT > 1) {
          NWAIT = NWAIT - 1;
          // Kept for the order-raising estimate of the next step.
          if (NWAIT == 1 && NQ < MAXORD) {
            for (int32_t I = 1; I <= N; ++I) yh(I, MAXORD + 1) = SAVE1[I - 1];
          }
        } else {
          // Ratios at order NQ - 1, NQ and NQ + 1; the largest decides.
          float RH1 = 0.0f;
          if (NQ != 1) {
            for (int32_t I = 1; I <= NDE; ++I) SAVE2[I - 1] = yh(I, NQ + 1) / YWT[I - 1];
            ERDN = errorNorm(tq(1, NQ));
            RH1 = ratio(BIAS1, ERDN, NQ);
          }
          const float RH2 = ratio(BIAS2, ETEST, NQ + 1);
          float RH3 = 0.0f;
          if (NQ != MAXORD) {
            for (int32_t I = 1; I <= NDE; ++I) SAVE2[I - 1] = (SAVE1[I - 1] - yh(I, MAXORD + 1)) / YWT[I - 1];
            const float ERUP = errorNorm(tq(3, NQ));
            RH3 = ratio(BIAS3, ERUP, NQ + 2);
          }
          bool change = false;
          if (RH1 > RH2 && RH1 >= RH3) {
            RH = RH1;
            if (RH > TRSHLD) {
              change = true;
              NQ = NQ - 1;
              RC = RC * el(1, NQ) / el(1, NQ + 1);
            }
          } else if (RH2 >= RH1 && RH2 >= RH3) {
            RH = RH2;
            change = RH > TRSHLD;
          } else {
            RH = RH3;
            if (RH > TRSHLD) {
              change = true;
              for (int32_t I = 1; I <= N; ++I) {
                yh(I, NQ + 2) = SAVE1[I - 1] * el(NQ + 1, NQ) / static_cast<float>(NQ + 1);
              }
              NQ = NQ + 1;
              RC = RC * el(1, NQ) / el(1, NQ - 1);
            }
          }
          if (change) {
            if (ISWFLG == 3 && MINT == 1 && BND != 0.0f) {
              RH = std::min(RH, 1.0f / (2.0f * el(1, NQ) * BND * std::fabs(H)));
            }
            SDSCL(HMAX, N, NQ, RMAX, H, RC, RH, YH);
            RMAX = RMNORM;
          }
          NWAIT = NQ + 2;
        }
        JSTATE = 1;
        HOLD = H;
        return;
      }
    }
  }
}

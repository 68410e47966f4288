#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "numerics/eqdif3.h"
#include "numerics/linpack.h"
#include "numerics/machine.h"
#include "text/text_format.h"

namespace {
// Slots of WORK (1-based).
constexpr int32_t IAVGH = 1, IHUSED = 2, IAVGRD = 3, IEL = 4, IH = 160, IHMAX = 161, IHOLD = 162, IHSIGN = 163,
                  IRC = 164, IRMAX = 165, IT = 166, ITOUT = 167, ITQ = 168, ITREND = 204, IYH = 205;
// Slots of IWORK (1-based).
constexpr int32_t INDMXR = 1, INQUSE = 2, INSTEP = 3, INFE = 4, INJE = 5, INROOT = 6, ICNVRG = 7, IJROOT = 8,
                  IJTASK = 9, IMNTLD = 10, IMTRLD = 11, INQ = 12, INRTLD = 13, INDTRT = 14, INWAIT = 15,
                  IMNT = 16, IMTRSV = 17, IMTR = 18, IMXRDS = 19, IMXORD = 20, INDPRT = 21, INDPVT = 22;
// TOUT counts as reached within NROUND roundoff units relative to max(|T|, |TOUT|).
constexpr float NROUND = 20.0f;

// The integrator's messages: line format of the text, its length, error number and level.
struct Message {
  std::string_view format;
  int32_t length;
  int32_t number;
  int32_t level;
};
constexpr Message kTimeBeyondTout{
    "('EQDIF32WRN With NTASK=',I1,' on input, T,',E16.8,', was beyond TOUT,',E16.8,'.  Solution obtained by "
    "interpolation.')",
    124, 2, 0};
constexpr Message kStepBudget{
    "('EQDIF33WRN At T,',E16.8,', ',I8,' steps have been taken without reaching TOUT,',E16.8)", 103, 3, 0};
constexpr Message kEpsRaised{
    "('EQDIF34REC At T,',E16.8,', the requested accuracy, EPS, was not obtainable with the machine precision.  "
    "EPS has been increased to',E16.8)",
    152, 4, 1};
constexpr Message kRoundoffStep{
    "('EQDIF35WRN At T,',E16.8,', the step size,',E16.8,', is smaller than the roundoff level of T.  This may "
    "occur if there is an abrupt change in the right hand side of the differential equations.')",
    205, 5, 0};
constexpr Message kNegativeEps{"('EQDIF36FE Illegal input.  EPS,',E16.8,', is negative.')", 60, 6, 2};
constexpr Message kEquationCount{"('EQDIF37FE Illegal input.  Number of equations,',I8,', is not positive.')", 72,
                                 7, 2};
constexpr Message kWorkTooShort{
    "('EQDIF38FE Illegal input.  Insufficient storage allocated for the WORK array.  Based on the value of the "
    "input parameters involved, the required storage is',I8)",
    162, 8, 2};
constexpr Message kImproperOptions{
    "('EQDIF39FE Illegal input.  Improper value for NSTATE(MSTATE), MINT, MITER or IMPL.')", 81, 9, 2};
constexpr Message kIworkTooShort{
    "('EQDIF310FE Illegal input.  Insufficient storage allocated for the IWORK array.  Based on the value of the "
    "input parameters involved, the required storage is',I8)",
    164, 10, 2};
constexpr Message kStepSizeZero{
    "('EQDIF311FE At T,',E16.8,', the attempted step size has gone to zero.  Often this occurs if the problem "
    "setup is incorrect.')",
    129, 11, 2};
constexpr Message kTooManyAttempts{
    "('EQDIF312FE At T,',E16.8,', the step size has been reduced about 50 times without advancing the solution.  "
    "Often this occurs if the problem setup is incorrect.')",
    165, 12, 2};
constexpr Message kSingularA{"('EQDIF313FE At T,',E16.8,', while solving A*YDOT = F, A is singular.')", 74, 13, 2};
constexpr Message kMaximumOrder{"('EQDIF314FE Illegal input.  Maximum order,',I8,', is not positive.')", 67, 14, 2};

void report(NumericalMessages& messages, const Message& message, std::initializer_list<FieldValue> values) {
  const std::string text = formatLines(message.format, values).lines.front();
  XERROR(messages, text, message.length, message.number, message.level);
}

// Where the parts of the work arrays lie for the options of a call (WORK indices 1-based).
struct WorkLayout {
  int32_t MAXORD;  // highest order of the method family (YH has MAXORD + 1 columns)
  int32_t IDFDY;   // iteration matrix
  int32_t IYWT;    // error weights
  int32_t ISAVE1, ISAVE2;
  int32_t IGNOW;   // root function values at T
  int32_t ITROOT;  // root locations
  int32_t IFAC;    // finite-difference increments
  int32_t IA;      // matrix of the implicit form
  int32_t LENCHK;  // required WORK length
  int32_t LIWCHK;  // required IWORK length
  int32_t MATDIM;  // leading dimension of the iteration matrix
  int32_t NDECOM;  // equations handled by the matrix
};

WorkLayout workLayout(int32_t N, int32_t NROOT, int32_t MINT, int32_t MITER, int32_t IMPL, int32_t ML, int32_t MU,
                      int32_t MXORD, int32_t NDE) {
  WorkLayout w{};
  w.LIWCHK = (MITER == 0 || MITER == 3) ? INDPVT - 1 : INDPVT + N - 1;
  w.MAXORD = (MINT == 2) ? std::min(MXORD, 5) : std::min(MXORD, 12);
  w.IDFDY = IYH + (w.MAXORD + 1) * N;
  if (MITER == 0 || MITER == 3) {
    w.IYWT = w.IDFDY;
  } else if (MITER == 1 || MITER == 2) {
    w.IYWT = w.IDFDY + N * N;
  } else {
    w.IYWT = w.IDFDY + (2 * ML + MU + 1) * N;
  }
  w.ISAVE1 = w.IYWT + N;
  w.ISAVE2 = w.ISAVE1 + N;
  w.IGNOW = w.ISAVE2 + N;
  w.ITROOT = w.IGNOW + NROOT;
  w.IFAC = w.ITROOT + NROOT;
  w.IA = (MITER == 2 || MITER == 5 || MINT == 3) ? w.IFAC + N : w.IFAC;
  if (IMPL == 0 || MITER == 3) {
    w.LENCHK = w.IA - 1;
  } else if (IMPL == 1 && (MITER == 1 || MITER == 2)) {
    w.LENCHK = w.IA - 1 + N * N;
  } else if (IMPL == 1 && (MITER == 4 || MITER == 5)) {
    w.LENCHK = w.IA - 1 + (2 * ML + MU + 1) * N;
  } else {
    w.LENCHK = w.IA - 1 + N;
  }
  if (MITER == 0 || MITER == 3) {
    w.MATDIM = 1;
  } else if (MITER == 1 || MITER == 2) {
    w.MATDIM = N;
  } else {
    w.MATDIM = 2 * ML + MU + 1;
  }
  w.NDECOM = (IMPL == 2) ? NDE : N;
  return w;
}

bool improperOptions(int32_t NSTATE, int32_t MINT, int32_t MITER, int32_t IMPL) {
  return (MINT < 1 || MINT > 3) || (MINT == 3 && (MITER == 0 || MITER == 3 || IMPL != 0)) ||
         (MITER < 0 || MITER > 5) || (IMPL != 0 && IMPL != 1 && IMPL != 2) ||
         ((IMPL == 1 || IMPL == 2) && MITER == 0) || (IMPL == 2 && MINT == 1) || (NSTATE < 1 || NSTATE > 10);
}
}  // namespace

// Integrates dY/dT = F(T, Y, USERDATA) (or A*dY/dT = F) from T towards TOUT. The input is checked and
// the work arrays laid out; then the step routine is called in a loop, with fresh error
// weights before every step, until the task NTASK is done, a root of G is found, the step
// budget MXSTEP of this call is spent, or a user function asks to stop.
void EQDIF3(int32_t& N, float& T, float* Y, OdeRhs F, int32_t& NSTATE, float& TOUT, int32_t& NTASK,
            int32_t& NROOT, float& EPS, float* EWT, int32_t& IERROR, int32_t& MINT, int32_t& MITER,
            int32_t& IMPL, int32_t& ML, int32_t& MU, int32_t& MXORD, float& HMAX, float* WORK,
            int32_t& LENW, int32_t* IWORK, int32_t& LENIW, OdeJacobian JACOBN, OdeMassMatrix FA,
            int32_t& NDE, int32_t& MXSTEP, OdeRootFunction G, OdeUserSolver USERS, OdeCaller& caller) {
  void* USERDATA = caller.userData;
  auto warn = [&caller](const Message& message, std::initializer_list<FieldValue> values) {
    report(caller.messages, message, values);
  };
  // A fatal message abandons the integration.
  auto fail = [&caller, &NSTATE](const Message& message, std::initializer_list<FieldValue> values) {
    report(caller.messages, message, values);
    NSTATE = kOdeFatalState;
  };
  int32_t NPAR = N;
  float UROUND = r2mach(4, caller.messages);
  float AE = 0.0f;
  float RE = 0.0f;
  if (NROOT != 0) {
    AE = r2mach(1, caller.messages);
    RE = UROUND;
  }
  if (EPS < 0.0f) {
    return fail(kNegativeEps, {EPS});
  }
  if (N <= 0) {
    return fail(kEquationCount, {N});
  }
  if (MXORD <= 0) {
    return fail(kMaximumOrder, {MXORD});
  }
  if (improperOptions(NSTATE, MINT, MITER, IMPL)) {
    return fail(kImproperOptions, {});
  }
  const WorkLayout lay = workLayout(N, NROOT, MINT, MITER, IMPL, ML, MU, MXORD, NDE);
  if (LENIW < lay.LIWCHK) {
    return fail(kIworkTooShort, {lay.LIWCHK});
  }
  if (LENW < lay.LENCHK) {
    return fail(kWorkTooShort, {lay.LENCHK});
  }
  int32_t MATDIM = lay.MATDIM;
  int32_t NDECOM = lay.NDECOM;

  auto work = [WORK](int32_t I) -> float& { return WORK[I - 1]; };
  auto iwork = [IWORK](int32_t I) -> int32_t& { return IWORK[I - 1]; };
  // Regions of WORK by their first index; an empty region may start just past the end.
  auto region = [WORK](int32_t I) { return WORK + (I - 1); };
  float* YH = region(IYH);
  float* YWT = region(lay.IYWT);
  float* SAVE1 = region(lay.ISAVE1);
  float* SAVE2 = region(lay.ISAVE2);
  float* GNOWS = region(lay.IGNOW);
  float* TROOTS = region(lay.ITROOT);
  float* A = region(lay.IA);
  int32_t* IPVT = IWORK + (INDPVT - 1);
  bool CONVRG = false;
  float H = 0.0f;
  float HSIGN = 0.0f;
  float TROOT = 0.0f;

  auto copySolution = [&]() {
    for (int32_t I = 0; I < N; ++I) Y[I] = YH[I];
  };
  auto interpolateTo = [&](float& TO) { SDNTP(H, 0, N, iwork(INQ), T, TO, YH, Y); };
  // Every return after the first step records the convergence flag and the component with
  // the largest weighted error of the last step.
  auto finishReturn = [&]() {
    iwork(ICNVRG) = CONVRG ? 1 : 0;
    if (iwork(IJTASK) == 0) return;
    float BIG = 0.0f;
    int32_t IMXERR = 1;
    for (int32_t I = 1; I <= N; ++I) {
      const float SIZE = std::fabs(SAVE1[I - 1] / YWT[I - 1]);
      if (BIG < SIZE) {
        BIG = SIZE;
        IMXERR = I;
      }
    }
    iwork(INDMXR) = IMXERR;
  };
  // A return at a step (not interpolated): Y is the solution at T.
  auto returnAtStep = [&]() {
    copySolution();
    finishReturn();
  };
  // With NTASK 3 the step is shortened so that it does not pass TOUT. False when the step
  // size has gone to zero (the caller gives message 11).
  auto limitStepToTout = [&]() {
    if ((T + H) * HSIGN > TOUT * HSIGN) {
      H = TOUT - T;
      if ((T + H) * HSIGN > TOUT * HSIGN) H = H * (1.0f - 4.0f * UROUND);
      work(IH) = H;
      if (H == 0.0f) return false;
      iwork(IJTASK) = -1;
    }
    return true;
  };
  auto reportRoot = [&]() {
    interpolateTo(TROOT);
    T = TROOT;
    NSTATE = 5;
    finishReturn();
  };

  bool enterStepLoop = true;
  if (NSTATE == 1) {
    // First call: parameters and counters are initialised and YH(:,1) = Y. No matrix of
    // this integration has been factored yet.
    caller.saved.extents.known = false;
    iwork(IMXORD) = (MINT == 2) ? std::min(MXORD, 5) : std::min(MXORD, 12);
    iwork(IMXRDS) = MXORD;
    if (MINT == 1 || MINT == 2) {
      iwork(IMNT) = MINT;
      iwork(IMTR) = MITER;
      iwork(IMNTLD) = MINT;
      iwork(IMTRLD) = MITER;
    } else {
      // Automatic switching starts with the Adams method and functional iteration.
      iwork(IMNT) = 1;
      iwork(IMTR) = 0;
      iwork(IMNTLD) = iwork(IMNT);
      iwork(IMTRLD) = iwork(IMTR);
      iwork(IMTRSV) = MITER;
    }
    work(IHMAX) = HMAX;
    H = (TOUT - T) * (1.0f - 4.0f * UROUND);
    H = fortranSign(std::min(std::fabs(H), HMAX), H);
    work(IH) = H;
    HSIGN = fortranSign(1.0f, H);
    work(IHSIGN) = HSIGN;
    iwork(IJTASK) = 0;
    work(IAVGH) = 0.0f;
    work(IHUSED) = 0.0f;
    work(IAVGRD) = 0.0f;
    iwork(INDMXR) = 0;
    iwork(INQUSE) = 0;
    iwork(INSTEP) = 0;
    iwork(INFE) = 0;
    iwork(INJE) = 0;
    iwork(INROOT) = 0;
    work(IT) = T;
    iwork(ICNVRG) = 0;
    iwork(INDPRT) = 0;
    for (int32_t I = 0; I < N; ++I) YH[I] = Y[I];
    if (T == TOUT) return;
  } else {
    CONVRG = iwork(ICNVRG) == 1;
    T = work(IT);
    H = work(IH);
    HSIGN = work(IHSIGN);
    if (iwork(IJTASK) != 0) enterStepLoop = false;
  }

  if (!enterStepLoop) {
    // A continuation: report what earlier steps have already overtaken.
    if (NROOT != 0 && iwork(IJROOT) > 0) {
      // IWORK(IJROOT) holds the NTASK with which a root was selected and not yet all roots
      // of that step were reported; WORK(ITOUT) and IWORK(INROOT) the root last selected.
      if (NSTATE != 5) {
        // TOUT has just been reported: a root at or before the new TOUT comes next.
        if (TOUT * HSIGN >= work(ITOUT) * HSIGN) {
          TROOT = work(ITOUT);
          return reportRoot();
        }
      } else {
        // A root has just been reported: select the next one of the same step.
        TROOT = T;
        int32_t IROOT = 0;
        for (int32_t I = 1; I <= iwork(INRTLD); ++I) {
          const int32_t JTROOT = I + iwork(INDTRT) - 1;
          if (work(JTROOT) * HSIGN <= TROOT * HSIGN) {
            // Several roots at the same place are reported one after the other.
            if (work(JTROOT) == work(ITOUT) && I > iwork(INROOT)) {
              IROOT = I;
              TROOT = work(JTROOT);
              break;
            }
            if (work(JTROOT) * HSIGN > work(ITOUT) * HSIGN) {
              IROOT = I;
              TROOT = work(JTROOT);
            }
          }
        }
        iwork(INROOT) = IROOT;
        work(ITOUT) = TROOT;
        iwork(IJROOT) = NTASK;
        if (NTASK == 1) {
          if (IROOT == 0) {
            iwork(IJROOT) = 0;
          } else if (TOUT * HSIGN >= TROOT * HSIGN) {
            return reportRoot();
          }
        } else if (NTASK == 2 || NTASK == 3) {
          // No more roots, or TOUT moved before the next one.
          if (IROOT == 0 || (TOUT * HSIGN < TROOT * HSIGN)) {
            iwork(IJROOT) = 0;
          } else {
            return reportRoot();
          }
        }
      }
    }
    if (NTASK == 1) {
      NSTATE = 2;
      if (T * HSIGN >= TOUT * HSIGN) {
        interpolateTo(TOUT);
        T = TOUT;
        return finishReturn();
      }
    } else {
      if (T * HSIGN > TOUT * HSIGN) {
        warn(kTimeBeyondTout, {NTASK, T, TOUT});
        interpolateTo(TOUT);
        T = TOUT;
        NSTATE = 2;
        return finishReturn();
      }
      if (std::fabs(TOUT - T) <= NROUND * UROUND * std::max(std::fabs(T), std::fabs(TOUT))) {
        T = TOUT;
        NSTATE = 2;
        return returnAtStep();
      }
      if (NTASK == 2 && NSTATE == 5) {
        // The step at which the last root was found has not been reported yet.
        NSTATE = 2;
        return returnAtStep();
      }
      NSTATE = 2;
      if (NTASK == 3 && !limitStepToTout()) {
        return fail(kStepSizeZero, {T});
      }
    }
    // Changes of MINT, MITER or HMAX made by the caller take effect on the next step.
    if ((MINT != iwork(IMNTLD) || MITER != iwork(IMTRLD)) && MINT != 3 && iwork(IMNTLD) != 3) iwork(IJTASK) = -1;
    if (HMAX != work(IHMAX)) {
      H = fortranSign(std::min(std::fabs(H), HMAX), H);
      if (H != work(IH)) {
        iwork(IJTASK) = -1;
        work(IH) = H;
      }
      work(IHMAX) = HMAX;
    }
  }

  // The step loop.
  const int32_t NSTEPL = iwork(INSTEP);
  copySolution();
  for (int32_t I = 1; I <= NROOT; ++I) {
    GNOWS[I - 1] = G(NPAR, T, Y, I, USERDATA);
    if (NPAR == 0) {
      iwork(INROOT) = I;
      NSTATE = 7;
      return;
    }
  }
  if (IERROR == 1) {
    for (int32_t I = 0; I < N; ++I) YWT[I] = 1.0f;
  } else if (IERROR == 5) {
    for (int32_t I = 0; I < N; ++I) YWT[I] = EWT[I];
  }
  for (;;) {
    // Error weights from the solution at the start of the step.
    if (IERROR == 2) {
      int32_t I = 1;
      while (I <= N && Y[I - 1] != 0.0f) {
        YWT[I - 1] = std::fabs(Y[I - 1]);
        ++I;
      }
      if (I <= N) {
        // A zero component: on the first step its weight comes from H*F, so the derivative
        // is evaluated (solved with A for the implicit forms).
        if (iwork(IJTASK) == 0) {
          F(NPAR, T, Y, SAVE2, USERDATA);
          if (NPAR == 0) {
            NSTATE = 6;
            return;
          }
          iwork(INFE) = iwork(INFE) + 1;
          if (MITER == 3 && IMPL != 0) {
            int32_t IFLAG = 0;
            USERS(Y, YH, YWT, SAVE1, SAVE2, T, H, work(IEL), IMPL, NPAR, NDECOM, IFLAG, USERDATA);
            if (IFLAG == -1) {
              return fail(kSingularA, {T});
            }
            if (NPAR == 0) {
              NSTATE = 10;
              return;
            }
          } else if (IMPL == 1) {
            int32_t INFO = 0;
            if (MITER == 1 || MITER == 2) {
              FA(NPAR, T, Y, A, MATDIM, ML, MU, NDECOM, USERDATA);
              if (NPAR == 0) {
                NSTATE = 9;
                return;
              }
              SGEFA(A, MATDIM, N, IPVT, INFO);
              if (INFO != 0) {
                return fail(kSingularA, {T});
              }
              SGESL(A, MATDIM, N, IPVT, SAVE2, 0);
            } else if (MITER == 4 || MITER == 5) {
              FA(NPAR, T, Y, A + ML, MATDIM, ML, MU, NDECOM, USERDATA);
              if (NPAR == 0) {
                NSTATE = 9;
                return;
              }
              SGBFA(A, MATDIM, N, ML, MU, IPVT, INFO);
              if (INFO != 0) {
                return fail(kSingularA, {T});
              }
              SGBSL(A, MATDIM, N, ML, MU, IPVT, SAVE2, 0);
            }
          } else if (IMPL == 2) {
            FA(NPAR, T, Y, A, MATDIM, ML, MU, NDECOM, USERDATA);
            if (NPAR == 0) {
              NSTATE = 9;
              return;
            }
            for (int32_t J = 0; J < NDECOM; ++J) {
              if (A[J] == 0.0f) {
                return fail(kSingularA, {T});
              }
              SAVE2[J] = SAVE2[J] / A[J];
            }
          }
        }
        for (int32_t J = I; J <= N; ++J) {
          if (Y[J - 1] != 0.0f) {
            YWT[J - 1] = std::fabs(Y[J - 1]);
          } else if (iwork(IJTASK) == 0) {
            YWT[J - 1] = std::fabs(H * SAVE2[J - 1]);
          } else {
            YWT[J - 1] = std::fabs(YH[J - 1 + N]);
          }
          if (YWT[J - 1] == 0.0f) YWT[J - 1] = UROUND;
        }
      }
    } else if (IERROR == 3) {
      for (int32_t I = 0; I < N; ++I) YWT[I] = std::max(EWT[0], std::fabs(Y[I]));
    } else if (IERROR == 4) {
      for (int32_t I = 0; I < N; ++I) YWT[I] = std::max(EWT[I], std::fabs(Y[I]));
    }

    // Is the accuracy asked for attainable at all?
    for (int32_t I = 0; I < N; ++I) SAVE2[I] = Y[I] / YWT[I];
    const float SUM = SNRM2(N, SAVE2, 1) / std::sqrt(static_cast<float>(N));
    if (EPS < SUM * UROUND) {
      EPS = SUM * UROUND * (1.0f + 10.0f * UROUND);
      warn(kEpsRaised, {T, EPS});
      NSTATE = 4;
      return returnAtStep();
    }
    // The roundoff warning is given once while the step stays below the roundoff level of T.
    if (std::fabs(H) >= UROUND * std::fabs(T)) {
      iwork(INDPRT) = 0;
    } else if (iwork(INDPRT) == 0) {
      warn(kRoundoffStep, {T, H});
      iwork(INDPRT) = 1;
    }
    if (NTASK != 2 && (iwork(INSTEP) - NSTEPL) > MXSTEP) {
      warn(kStepBudget, {T, MXSTEP, TOUT});
      NSTATE = 3;
      return returnAtStep();
    }

    int32_t JSTATE = 0;
    SDSTP(EPS, F, FA, work(IHMAX), IMPL, JACOBN, MATDIM, iwork(IMXORD), iwork(IMNT), iwork(IMTR), ML, MU, NPAR,
          NDECOM, YWT, UROUND, USERS, work(IAVGH), work(IAVGRD), work(IH), work(IHUSED), iwork(IJTASK),
          iwork(IMNTLD), iwork(IMTRLD), iwork(INFE), iwork(INJE), iwork(INQUSE), iwork(INSTEP), work(IT), Y, YH, A,
          CONVRG, region(lay.IDFDY), region(IEL), region(lay.IFAC), work(IHOLD), IPVT, JSTATE, iwork(INQ),
          iwork(INWAIT), work(IRC), work(IRMAX), SAVE1, SAVE2, region(ITQ), work(ITREND), MINT, MITER, MXORD,
          caller.saved, USERDATA, caller.structure);
    T = work(IT);
    H = work(IH);
    if (JSTATE == 2) {
      return fail(kStepSizeZero, {T});
    }
    if (JSTATE == 3) {
      return fail(kTooManyAttempts, {T});
    }
    if (JSTATE == 4 || JSTATE == 5) {
      return fail(kSingularA, {T});
    }
    if (JSTATE >= 6) {
      NSTATE = JSTATE;
      return finishReturn();
    }
    iwork(IJTASK) = 1;

    // Root detection: the sign changes of G over the step just taken.
    if (NROOT != 0) {
      int32_t IROOT = 0;
      for (int32_t I = 1; I <= NROOT; ++I) {
        float GLAST = GNOWS[I - 1];
        float GNOW = G(NPAR, T, Y, I, USERDATA);
        if (NPAR == 0) {
          iwork(INROOT) = I;
          NSTATE = 7;
          return;
        }
        GNOWS[I - 1] = GNOW;
        if (GLAST * GNOW > 0.0f) {
          TROOTS[I - 1] = T + H;
        } else if (GNOW == 0.0f) {
          TROOTS[I - 1] = T;
          IROOT = I;
        } else if (GLAST == 0.0f) {
          TROOTS[I - 1] = T + H;
        } else if (std::fabs(work(IHUSED)) >= UROUND * std::fabs(T)) {
          float TLAST = T - work(IHUSED);
          IROOT = I;
          TROOT = T;
          int32_t IROOTFN = I;
          SDZRO(AE, G, H, NPAR, iwork(INQ), IROOTFN, RE, T, YH, UROUND, TROOT, TLAST, GNOW, GLAST, Y, USERDATA);
          copySolution();
          if (NPAR == 0) {
            iwork(INROOT) = I;
            NSTATE = 7;
            return;
          }
          TROOTS[I - 1] = TROOT;
        } else {
          // A step below roundoff level: the root is taken at the new T.
          TROOTS[I - 1] = T;
          IROOT = I;
        }
      }
      if (IROOT == 0) {
        iwork(IJROOT) = 0;
      } else {
        // The root nearest to the start of the step is reported first.
        iwork(IJROOT) = NTASK;
        iwork(INRTLD) = NROOT;
        iwork(INDTRT) = lay.ITROOT;
        TROOT = T + H;
        for (int32_t I = 1; I <= NROOT; ++I) {
          if (TROOTS[I - 1] * HSIGN < TROOT * HSIGN) {
            TROOT = TROOTS[I - 1];
            IROOT = I;
          }
        }
        iwork(INROOT) = IROOT;
        work(ITOUT) = TROOT;
        if (TROOT * HSIGN <= TOUT * HSIGN) return reportRoot();
      }
    }

    // Is the task done?
    NSTATE = 2;
    if (NTASK == 1) {
      if (T * HSIGN < TOUT * HSIGN) continue;
      interpolateTo(TOUT);
      T = TOUT;
      return finishReturn();
    }
    if (NTASK == 3) {
      if (std::fabs(TOUT - T) <= NROUND * UROUND * std::max(std::fabs(T), std::fabs(TOUT))) {
        T = TOUT;
      } else {
        if (!limitStepToTout()) {
          return fail(kStepSizeZero, {T});
        }
        continue;
      }
    }
    return returnAtStep();
  }
}

#include <algorithm>
#include <cmath>

#include "numerics/machine.h"
#include "numerics/quadpack.h"

namespace {
// How the adaptive loop ended: with the sum of the lists as the result, or with the choice
// between the extrapolated result and that sum.
enum class LoopExit { SumOfLists, ChooseResult };
}  // namespace

void QAGIE(QuadratureIntegrand F, float BOUND, int32_t INF, float EPSABS, float EPSREL, int32_t LIMIT,
           float& RESULT, float& ABSERR, int32_t& NEVAL, int32_t& IER, float* ALIST, float* BLIST,
           float* RLIST, float* ELIST, int32_t* IORD, int32_t& LAST, QuadratureCaller& caller) {
  auto alist = [ALIST](int32_t i) -> float& { return ALIST[i - 1]; };
  auto blist = [BLIST](int32_t i) -> float& { return BLIST[i - 1]; };
  auto rlist = [RLIST](int32_t i) -> float& { return RLIST[i - 1]; };
  auto elist = [ELIST](int32_t i) -> float& { return ELIST[i - 1]; };
  auto iord = [IORD](int32_t i) -> int32_t& { return IORD[i - 1]; };
  // The epsilon table of the extrapolation (see EA for its layout). Each call starts a new
  // sequence in it, so it belongs to the call.
  float EPSTAB[kEpsilonLimit + 7] = {};
  const float EPMACH = r2mach(4, caller.messages);

  IER = 0;
  NEVAL = 0;
  LAST = 0;
  RESULT = 0.0f;
  ABSERR = 0.0f;
  alist(1) = 0.0f;
  blist(1) = 1.0f;
  rlist(1) = 0.0f;
  elist(1) = 0.0f;
  iord(1) = 0;
  if (EPSABS <= 0.0f && EPSREL < std::max(50.0f * EPMACH, 5.0E-15f)) {
    IER = 6;
    return;
  }

  // First approximation. For INF = 2 the integral is the sum of those over (-inf, 0) and
  // (0, +inf), both mapped onto (0, 1].
  float BOUN = BOUND;
  if (INF == 2) BOUN = 0.0f;
  float DEFABS = 0.0f;
  float RESASC = 0.0f;
  QK15I(F, BOUN, INF, 0.0f, 1.0f, RESULT, ABSERR, DEFABS, RESASC, caller);

  LAST = 1;
  rlist(1) = RESULT;
  elist(1) = ABSERR;
  iord(1) = 1;
  const float DRES = std::fabs(RESULT);
  float ERRBND = std::max(EPSABS, EPSREL * DRES);
  if (ABSERR <= 100.0f * EPMACH * DEFABS && ABSERR > ERRBND) IER = 2;
  if (LIMIT == 1) IER = 1;

  if (!(IER != 0 || (ABSERR <= ERRBND && ABSERR != RESASC) || ABSERR == 0.0f)) {
    const float UFLOW = 2.0f * r2mach(1, caller.messages);
    bool NEWFLG = true;
    float RESEPS = 0.0f;
    float ABSEPS = 0.0f;
    int32_t IERR = 0;
    EA(NEWFLG, RESULT, kEpsilonLimit, RESEPS, ABSEPS, EPSTAB, IERR, caller.messages);
    float ERRMAX = ABSERR;
    int32_t MAXERR = 1;
    float AREA = RESULT;
    float ERRSUM = ABSERR;
    int32_t NRMAX = 1;
    int32_t KTMIN = 0;
    bool EXTRAP = false;
    int32_t IERRO = 0;
    int32_t IROFF1 = 0;
    int32_t IROFF2 = 0;
    int32_t IROFF3 = 0;
    // RESULT and ABSERR are the extrapolated result once one has been accepted.
    bool extrapolated = false;
    const int32_t KSGN = DRES >= (1.0f - 50.0f * EPMACH) * DEFABS ? 1 : -1;
    float SMALL = 0.0f;
    float ERLARG = 0.0f;
    float ERTEST = 0.0f;
    float CORREC = 0.0f;

    // The loop always leaves through one of its exits: at LAST = LIMIT, IER is 1.
    LoopExit exit = LoopExit::ChooseResult;
    for (LAST = 2; LAST <= LIMIT; ++LAST) {
      // Bisect the subinterval with the NRMAX-th largest error estimate.
      const float A1 = alist(MAXERR);
      const float B1 = 0.5f * (alist(MAXERR) + blist(MAXERR));
      const float A2 = B1;
      const float B2 = blist(MAXERR);
      const float ERLAST = ERRMAX;
      float AREA1 = 0.0f, ERROR1 = 0.0f, AREA2 = 0.0f, ERROR2 = 0.0f;
      float RESABS = 0.0f, DEFAB1 = 0.0f, DEFAB2 = 0.0f;
      QK15I(F, BOUN, INF, A1, B1, AREA1, ERROR1, RESABS, DEFAB1, caller);
      QK15I(F, BOUN, INF, A2, B2, AREA2, ERROR2, RESABS, DEFAB2, caller);

      // Improve the previous approximations of the integral and the error.
      const float AREA12 = AREA1 + AREA2;
      const float ERRO12 = ERROR1 + ERROR2;
      ERRSUM = ERRSUM + ERRO12 - ERRMAX;
      AREA = AREA + AREA12 - rlist(MAXERR);
      if (DEFAB1 != ERROR1 && DEFAB2 != ERROR2) {
        if (!(std::fabs(rlist(MAXERR) - AREA12) > 1.0E-05f * std::fabs(AREA12) || ERRO12 < 0.99f * ERRMAX)) {
          if (EXTRAP) IROFF2 = IROFF2 + 1;
          if (!EXTRAP) IROFF1 = IROFF1 + 1;
        }
        if (LAST > 10 && ERRO12 > ERRMAX) IROFF3 = IROFF3 + 1;
      }
      rlist(MAXERR) = AREA1;
      rlist(LAST) = AREA2;
      ERRBND = std::max(EPSABS, EPSREL * std::fabs(AREA));

      // Roundoff, the subinterval limit, and bad integrand behaviour (an interval too small).
      if (IROFF1 + IROFF2 >= 10 || IROFF3 >= 20) IER = 2;
      if (IROFF2 >= 5) IERRO = 3;
      if (LAST == LIMIT) IER = 1;
      if (std::max(std::fabs(A1), std::fabs(B2)) <= (1.0f + 100.0f * EPMACH) * (std::fabs(A2) + 1000.0f * UFLOW)) {
        IER = 4;
      }

      // The half with the larger error takes the place of MAXERR, the other goes to LAST.
      if (ERROR2 > ERROR1) {
        alist(MAXERR) = A2;
        alist(LAST) = A1;
        blist(LAST) = B1;
        rlist(MAXERR) = AREA2;
        rlist(LAST) = AREA1;
        elist(MAXERR) = ERROR2;
        elist(LAST) = ERROR1;
      } else {
        alist(LAST) = A2;
        blist(MAXERR) = B1;
        blist(LAST) = B2;
        elist(MAXERR) = ERROR1;
        elist(LAST) = ERROR2;
      }
      QPSRT(LIMIT, LAST, MAXERR, ERRMAX, ELIST, IORD, NRMAX);
      if (ERRSUM <= ERRBND) {
        exit = LoopExit::SumOfLists;
        break;
      }
      if (IER != 0) break;

      if (LAST == 2) {
        SMALL = 0.375f;
        ERLARG = ERRSUM;
        ERTEST = ERRBND;
        EA(NEWFLG, AREA, kEpsilonLimit, RESEPS, ABSEPS, EPSTAB, IERR, caller.messages);
        continue;
      }
      // The published test that switches extrapolation off, "the table has shrunk to one
      // element", compares EA's stored count (at least 2) with 1 and never holds.
      ERLARG = ERLARG - ERLAST;
      if (std::fabs(B1 - A1) > SMALL) ERLARG = ERLARG + ERRO12;
      if (!EXTRAP) {
        // Extrapolate only when the interval to be bisected next is the smallest.
        if (std::fabs(blist(MAXERR) - alist(MAXERR)) > SMALL) continue;
        EXTRAP = true;
        NRMAX = 2;
      }
      if (IERRO != 3 && ERLARG > ERTEST) {
        // The smallest interval has the largest error: before extrapolating, bisect the
        // larger intervals among the candidates, which lowers ERLARG.
        const int32_t ID = NRMAX;
        int32_t JUPBND = LAST;
        if (LAST > 2 + LIMIT / 2) JUPBND = LIMIT + 3 - LAST;
        bool largerFound = false;
        for (int32_t K = ID; K <= JUPBND; ++K) {
          MAXERR = iord(NRMAX);
          ERRMAX = elist(MAXERR);
          if (std::fabs(blist(MAXERR) - alist(MAXERR)) > SMALL) {
            largerFound = true;
            break;
          }
          NRMAX = NRMAX + 1;
        }
        if (largerFound) continue;
      }

      // Extrapolation.
      EA(NEWFLG, AREA, kEpsilonLimit, RESEPS, ABSEPS, EPSTAB, IERR, caller.messages);
      KTMIN = KTMIN + 1;
      if (KTMIN > 5 && extrapolated && ABSERR < 1.0E-03f * ERRSUM) IER = 5;
      if (!extrapolated || ABSEPS < ABSERR) {
        KTMIN = 0;
        ABSERR = ABSEPS;
        RESULT = RESEPS;
        CORREC = ERLARG;
        ERTEST = std::max(EPSABS, EPSREL * std::fabs(RESEPS));
        extrapolated = true;
        if (ABSERR <= ERTEST) break;
      }
      if (IER == 5) break;

      // Prepare the bisection of the smallest interval.
      MAXERR = iord(1);
      ERRMAX = elist(MAXERR);
      NRMAX = 1;
      EXTRAP = false;
      SMALL = SMALL * 0.5f;
      ERLARG = ERRSUM;
    }

    // The final result: the extrapolated one, or the sum of the lists.
    bool sumOfLists = exit == LoopExit::SumOfLists || !extrapolated;
    bool divergenceTest = !sumOfLists;
    if (!sumOfLists && IER + IERRO != 0) {
      if (IERRO == 3) ABSERR = ABSERR + CORREC;
      if (IER == 0) IER = 3;
      if (RESULT != 0.0f && AREA != 0.0f) {
        sumOfLists = ABSERR / std::fabs(RESULT) > ERRSUM / std::fabs(AREA);
      } else {
        sumOfLists = ABSERR > ERRSUM;
        if (!sumOfLists && AREA == 0.0f) divergenceTest = false;
      }
      if (sumOfLists) divergenceTest = false;
    }
    if (divergenceTest && !(KSGN == -1 && std::max(std::fabs(RESULT), std::fabs(AREA)) <= DEFABS * 0.01f)) {
      if (0.01f > RESULT / AREA || RESULT / AREA > 100.0f || ERRSUM > std::fabs(AREA)) IER = 6;
    }
    if (sumOfLists) {
      RESULT = 0.0f;
      for (int32_t K = 1; K <= LAST; ++K) RESULT = RESULT + rlist(K);
      ABSERR = ERRSUM;
    }
  }

  NEVAL = 30 * LAST - 15;
  if (INF == 2) NEVAL = 2 * NEVAL;
  if (IER > 2) IER = IER - 1;
}

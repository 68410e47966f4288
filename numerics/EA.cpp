#include <algorithm>
#include <cmath>

#include "numerics/machine.h"
#include "numerics/quadpack.h"

// Layout of EPSTAB: elements 1..LIMEXP+2 are the lower diagonal of the epsilon table, newest
// last; LIMEXP+3 holds the element count N and LIMEXP+4 the number of extrapolations NRES,
// both as reals; LIMEXP+5..LIMEXP+7 the last three extrapolated results RES3LA.
void EA(bool& NEWFLG, float SVALUE, int32_t LIMEXP, float& RESULT, float& ABSERR, float* EPSTAB,
        int32_t& IERR, NumericalMessages& messages) {
  if (LIMEXP < 3) {
    IERR = 1;
    XERROR(messages, "LIMEXP IS LESS THAN 3", 21, 1, 1);
    return;
  }
  IERR = 0;
  auto epstab = [EPSTAB](int32_t i) -> float& { return EPSTAB[i - 1]; };
  float RES3LA[3] = {epstab(LIMEXP + 5), epstab(LIMEXP + 6), epstab(LIMEXP + 7)};
  auto res3la = [&RES3LA](int32_t i) -> float& { return RES3LA[i - 1]; };
  RESULT = SVALUE;

  int32_t N = 0;
  int32_t NRES = 0;
  // Whether the value only starts the table (the first two of a sequence).
  bool started = false;
  if (NEWFLG) {
    N = 1;
    NRES = 0;
    NEWFLG = false;
    epstab(N) = SVALUE;
    ABSERR = std::fabs(RESULT);
    started = true;
  } else {
    N = static_cast<int32_t>(epstab(LIMEXP + 3));
    NRES = static_cast<int32_t>(epstab(LIMEXP + 4));
    if (N == 2) {
      epstab(N) = SVALUE;
      ABSERR = 6.0f * std::fabs(RESULT - epstab(1));
      started = true;
    }
  }

  if (!started) {
    epstab(N) = SVALUE;
    const float RELPR = r2mach(4, messages);
    const float EPRN = 10.0f * RELPR;
    epstab(N + 2) = epstab(N);
    const int32_t NEWELM = (N - 1) / 2;
    const int32_t NUM = N;
    int32_t K1 = N;
    // The published loop leaves early, without the final error estimate, when three
    // elements agree to machine accuracy or when the table is cut.
    bool leftEarly = false;
    for (int32_t I = 1; I <= NEWELM; ++I) {
      float RES = epstab(K1 + 2);
      const float E0 = epstab(K1 - 2);
      const float E1 = epstab(K1 - 1);
      const float E2 = RES;
      const float DELTA2 = E2 - E1;
      const float ERR2 = std::fabs(DELTA2);
      const float TOL2 = std::max(std::fabs(E2), std::fabs(E1)) * RELPR;
      const float DELTA3 = E1 - E0;
      const float ERR3 = std::fabs(DELTA3);
      const float TOL3 = std::max(std::fabs(E1), std::fabs(E0)) * RELPR;
      if (!(ERR2 > TOL2 || ERR3 > TOL3)) {
        // E0, E1 and E2 are equal to machine accuracy: convergence is assumed.
        RESULT = RES;
        ABSERR = ERR2 + ERR3;
        leftEarly = true;
        break;
      }
      bool cut = false;
      float SS = 0.0f;
      if (I != 1) {
        const float E3 = epstab(K1);
        epstab(K1) = E1;
        const float DELTA1 = E1 - E3;
        const float ERR1 = std::fabs(DELTA1);
        const float TOL1 = std::max(std::fabs(E1), std::fabs(E3)) * RELPR;
        if (ERR1 <= TOL1 || ERR2 <= TOL2 || ERR3 <= TOL3) {
          cut = true;
        } else {
          SS = 1.0f / DELTA1 + 1.0f / DELTA2 - 1.0f / DELTA3;
        }
      } else {
        epstab(K1) = E1;
        if (ERR2 <= TOL2 || ERR3 <= TOL3) {
          cut = true;
        } else {
          SS = 1.0f / DELTA2 - 1.0f / DELTA3;
        }
      }
      // Two elements very close to each other, or irregular behaviour: omit the part of the
      // table from here on.
      if (cut || !(std::fabs(SS * E1) > 1.0E-04f)) {
        N = I + I - 1;
        if (NRES == 0) {
          ABSERR = ERR2 + ERR3;
          RESULT = RES;
        } else {
          RESULT = res3la(std::min(NRES, 3));
        }
        leftEarly = true;
        break;
      }
      // A new element, which may become the result.
      RES = E1 + 1.0f / SS;
      epstab(K1) = RES;
      K1 = K1 - 2;
      if (NRES == 0) {
        ABSERR = ERR2 + std::fabs(RES - E2) + ERR3;
        RESULT = RES;
        continue;
      }
      float ERROR = 0.0f;
      if (NRES == 1) {
        ERROR = 6.0f * (std::fabs(RES - res3la(1)));
      } else if (NRES == 2) {
        ERROR = 2.0f * (std::fabs(RES - res3la(2)) + std::fabs(RES - res3la(1)));
      } else {
        ERROR = std::fabs(RES - res3la(3)) + std::fabs(RES - res3la(2)) + std::fabs(RES - res3la(1));
      }
      if (ERROR > 10.0f * ABSERR) continue;
      ABSERR = ERROR;
      RESULT = RES;
    }
    if (!leftEarly) {
      // The error estimate from the last three results.
      if (NRES == 1) {
        ABSERR = 6.0f * (std::fabs(RESULT - res3la(1)));
      } else if (NRES == 2) {
        ABSERR = 2.0f * std::fabs(RESULT - res3la(2)) + std::fabs(RESULT - res3la(1));
      } else if (NRES > 2) {
        ABSERR = std::fabs(RESULT - res3la(3)) + std::fabs(RESULT - res3la(2)) +
                 std::fabs(RESULT - res3la(1));
      }
    }

    // Shift the table.
    if (N == LIMEXP) N = 2 * (LIMEXP / 2) - 1;
    int32_t IB = 1;
    if ((NUM / 2) * 2 == NUM) IB = 2;
    const int32_t IE = NEWELM + 1;
    for (int32_t I = 1; I <= IE; ++I) {
      const int32_t IB2 = IB + 2;
      epstab(IB) = epstab(IB2);
      IB = IB2;
    }
    if (NUM != N) {
      int32_t INDX = NUM - N + 1;
      for (int32_t I = 1; I <= N; ++I) {
        epstab(I) = epstab(INDX);
        INDX = INDX + 1;
      }
    }
    if (NRES == 0) {
      res3la(1) = RESULT;
    } else if (NRES == 1) {
      res3la(2) = RESULT;
    } else if (NRES == 2) {
      res3la(3) = RESULT;
    } else {
      res3la(1) = res3la(2);
      res3la(2) = res3la(3);
      res3la(3) = RESULT;
    }
    ABSERR = std::max(ABSERR, EPRN * std::fabs(RESULT));
    NRES = NRES + 1;
  }

  N = N + 1;
  epstab(LIMEXP + 3) = static_cast<float>(N);
  epstab(LIMEXP + 4) = static_cast<float>(NRES);
  epstab(LIMEXP + 5) = res3la(1);
  epstab(LIMEXP + 6) = res3la(2);
  epstab(LIMEXP + 7) = res3la(3);
}

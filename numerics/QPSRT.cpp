#include "numerics/quadpack.h"

// Only the first JUPBN entries of IORD are kept ordered: intervals further down can no longer
// be bisected before LIMIT is reached.
void QPSRT(int32_t LIMIT, int32_t LAST, int32_t& MAXERR, float& ERMAX, const float* ELIST, int32_t* IORD,
           int32_t& NRMAX) {
  auto elist = [ELIST](int32_t i) { return ELIST[i - 1]; };
  auto iord = [IORD](int32_t i) -> int32_t& { return IORD[i - 1]; };
  if (LAST <= 2) {
    iord(1) = 1;
    iord(2) = 2;
  } else {
    // A bisection that raised the error (a difficult integrand) moves MAXERR up past the
    // candidates above NRMAX; normally the insertion starts after the NRMAX-th entry.
    const float ERRMAX = elist(MAXERR);
    while (NRMAX > 1) {
      const int32_t ISUCC = iord(NRMAX - 1);
      if (ERRMAX <= elist(ISUCC)) break;
      iord(NRMAX) = ISUCC;
      NRMAX = NRMAX - 1;
    }
    int32_t JUPBN = LAST;
    if (LAST > LIMIT / 2 + 2) JUPBN = LIMIT + 3 - LAST;
    const float ERRMIN = elist(LAST);

    // Insert MAXERR top-down.
    const int32_t JBND = JUPBN - 1;
    int32_t I = NRMAX + 1;
    while (I <= JBND && !(ERRMAX >= elist(iord(I)))) {
      iord(I - 1) = iord(I);
      ++I;
    }
    if (I > JBND) {
      iord(JBND) = MAXERR;
      iord(JUPBN) = LAST;
    } else {
      // Insert LAST bottom-up among the positions below MAXERR.
      iord(I - 1) = MAXERR;
      int32_t K = JBND;
      while (K >= I && !(ERRMIN < elist(iord(K)))) {
        iord(K + 1) = iord(K);
        --K;
      }
      iord(K + 1) = LAST;
    }
  }
  MAXERR = iord(NRMAX);
  ERMAX = elist(MAXERR);
}

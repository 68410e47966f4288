#pragma once
// The routines under INTG: the adaptive loop QAGIE, the transformed 15-point Gauss–Kronrod
// rule QK15I, Wynn's epsilon algorithm EA and the error ordering QPSRT. Arrays are passed by
// their first element and indexed from 1 as the published routines do.
#include <cstdint>

#include "numerics/intg.h"

// Number of elements of the epsilon table kept by EA; its storage has LIMEXP + 7 reals.
inline constexpr int32_t kEpsilonLimit = 50;

// Adaptive integration over the range selected by INF, mapped onto (0, 1]. The subinterval
// lists ALIST, BLIST (ends), RLIST (integrals), ELIST (errors) and IORD (order by error) have
// LIMIT entries. IER is returned with the internal codes 3..6 lowered by one, except the
// input error of the tolerances, which keeps 6.
void QAGIE(QuadratureIntegrand F, float BOUND, int32_t INF, float EPSABS, float EPSREL, int32_t LIMIT,
           float& RESULT, float& ABSERR, int32_t& NEVAL, int32_t& IER, float* ALIST, float* BLIST,
           float* RLIST, float* ELIST, int32_t* IORD, int32_t& LAST, QuadratureCaller& caller);

// 15-point Kronrod rule with the embedded 7-point Gauss rule on [A, B] in the variable t of
// x = BOUN + DINF*(1 - t)/t. RESABS approximates the integral of |g|, RESASC that of
// |g - mean g| over [A, B].
void QK15I(QuadratureIntegrand F, float BOUN, int32_t INF, float A, float B, float& RESULT,
           float& ABSERR, float& RESABS, float& RESASC, QuadratureCaller& caller);

// Wynn's epsilon algorithm on the sequence of values SVALUE given one per call; NEWFLG set
// starts a new sequence (and is cleared). EPSTAB holds LIMEXP + 7 reals: the table, its element
// count, the number of extrapolations and the last three results. RESULT and ABSERR are the
// extrapolated value and its error estimate; ABSERR also carries the previous estimate in.
void EA(bool& NEWFLG, float SVALUE, int32_t LIMEXP, float& RESULT, float& ABSERR, float* EPSTAB,
        int32_t& IERR, NumericalMessages& messages);

// Keeps IORD in decreasing order of ELIST after interval MAXERR was bisected into MAXERR and
// LAST, and returns the next interval to bisect in MAXERR with its error ERMAX.
void QPSRT(int32_t LIMIT, int32_t LAST, int32_t& MAXERR, float& ERMAX, const float* ELIST, int32_t* IORD,
           int32_t& NRMAX);

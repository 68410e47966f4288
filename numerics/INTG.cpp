#include "numerics/intg.h"

#include "numerics/machine.h"
#include "numerics/quadpack.h"

// Checks the work arrays, lays the four subinterval lists out in WORK and reports an abnormal
// return: level 1 (recoverable) for invalid input, level 0 (warning) otherwise. Neither level
// stops the program.
void INTG(QuadratureIntegrand F, float& BOUND, int32_t& INF, float& EPSABS, float& EPSREL,
          float& RESULT, float& ABSERR, int32_t& NEVAL, int32_t& IER, int32_t& LIMIT, int32_t& LENW,
          int32_t& LAST, int32_t* IWORK, float* WORK, QuadratureCaller& caller) {
  IER = 6;
  NEVAL = 0;
  LAST = 0;
  RESULT = 0.0f;
  ABSERR = 0.0f;
  if (LIMIT >= 1 && LENW >= LIMIT * 4) {
    float* ALIST = WORK;
    float* BLIST = WORK + LIMIT;
    float* RLIST = WORK + 2 * LIMIT;
    float* ELIST = WORK + 3 * LIMIT;
    QAGIE(F, BOUND, INF, EPSABS, EPSREL, LIMIT, RESULT, ABSERR, NEVAL, IER, ALIST, BLIST, RLIST, ELIST,
          IWORK, LAST, caller);
  }
  if (IER != 0) XERROR(caller.messages, "ABNORMAL RETURN FROM  INTG", 26, IER, IER == 6 ? 1 : 0);
}

#include "numerics/qdiff.h"

#include <cmath>

#include "numerics/eqdif3.h"
#include "numerics/machine.h"
#include "text/text_format.h"

namespace {
constexpr int32_t IMPL = 0;      // explicit system dY/dT = F
constexpr int32_t MXSTEP = 1000; // step budget of one call
}  // namespace

// The simple entry: error weights from one threshold EWT (relative weights when EWT = 0),
// a finite-difference dense Jacobian for the stiff methods, the largest step 2*|TOUT - T|.
// MSTATE >= 0 integrates past TOUT and interpolates back (NTASK 1), MSTATE < 0 stops exactly
// at TOUT (NTASK 3); the returned MSTATE keeps the sign of the one passed. JACOBN, FA and
// USERS are never called with these options and are passed empty. The options derived for
// EQDIF3 are set afresh on every call, so they are locals here; ML, MU and NDE stay 0.
void QDIFF(int32_t& N, float& T, float* Y, OdeRhs F, float& TOUT, int32_t& MSTATE, int32_t& NROOT, float& EPS,
           float& EWT, int32_t& MINT, float* WORK, int32_t& LENW, int32_t* IWORK, int32_t& LENIW,
           OdeRootFunction G, OdeCaller& caller) {
  if (MINT < 1 || MINT > 3) {
    const std::string text = formatLines(
        "('EQDIF1FE Illegal input.  Improper value for the integration method flag,',I8)", {MINT}).lines.front();
    XERROR(caller.messages, text, 81, 21, 2);
    MSTATE = (MSTATE >= 0) ? kOdeFatalState : -kOdeFatalState;
    return;
  }
  int32_t NSTATE = 0;
  int32_t NTASK = 0;
  if (MSTATE >= 0) {
    NSTATE = MSTATE;
    NTASK = 1;
  } else {
    NSTATE = -MSTATE;
    NTASK = 3;
  }
  float EWTCOM[1] = {EWT};
  int32_t IERROR = (EWT != 0.0f) ? 3 : 2;
  int32_t MITER = 0;
  int32_t MXORD = 0;
  if (MINT == 1) {
    MITER = 0;
    MXORD = 12;
  } else if (MINT == 2) {
    MITER = 2;
    MXORD = 5;
  } else {
    MITER = 2;
    MXORD = 12;
  }
  float HMAX = 2.0f * std::fabs(TOUT - T);
  int32_t impl = IMPL;
  int32_t mxstep = MXSTEP;
  int32_t ML = 0, MU = 0, NDE = 0;
  EQDIF3(N, T, Y, F, NSTATE, TOUT, NTASK, NROOT, EPS, EWTCOM, IERROR, MINT, MITER, impl, ML, MU, MXORD, HMAX, WORK,
         LENW, IWORK, LENIW, nullptr, nullptr, NDE, mxstep, G, nullptr, caller);
  MSTATE = (MSTATE >= 0) ? NSTATE : -NSTATE;
}

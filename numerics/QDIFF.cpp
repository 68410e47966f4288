#include "numerics/qdiff.h"

#include <cmath>

#include "text/text_format.h"
#include "numerics/eqdif3.h"
#include "numerics/machine.h"

namespace {
// The options QDIFF derives for EQDIF3, kept between calls as the published routine keeps
// them in its own static storage. ML, MU and NDE are never set and stay 0.
struct QdiffSaved {
  int32_t NSTATE = 0;
  int32_t NTASK = 0;
  int32_t IERROR = 0;
  int32_t MITER = 0;
  int32_t MXORD = 0;
  float HMAX = 0.0f;
  float EWTCOM[1] = {0.0f};
  int32_t ML = 0;
  int32_t MU = 0;
  int32_t NDE = 0;
};
QdiffSaved& qdiffSaved() {
  static QdiffSaved saved;
  return saved;
}
constexpr int32_t IMPL = 0;      // explicit system dY/dT = F
constexpr int32_t MXSTEP = 1000; // step budget of one call
}  // namespace

// The simple entry: error weights from one threshold EWT (relative weights when EWT = 0),
// a finite-difference dense Jacobian for the stiff methods, the largest step 2*|TOUT - T|.
// MSTATE >= 0 integrates past TOUT and interpolates back (NTASK 1), MSTATE < 0 stops exactly
// at TOUT (NTASK 3); the returned MSTATE keeps the sign of the one passed. JACOBN, FA and
// USERS are never called with these options and are passed empty.
void QDIFF(int32_t& N, float& T, float* Y, OdeRhs F, float& TOUT, int32_t& MSTATE, int32_t& NROOT, float& EPS,
           float& EWT, int32_t& MINT, float* WORK, int32_t& LENW, int32_t* IWORK, int32_t& LENIW,
           OdeRootFunction G) {
  QdiffSaved& s = qdiffSaved();
  if (MINT < 1 || MINT > 3) {
    const std::string text = formatLines(
        "('EQDIF1FE Illegal input.  Improper value for the integration method flag,',I8)", {MINT}).lines.front();
    XERROR(text, 81, 21, 2);
    return;
  }
  if (MSTATE >= 0) {
    s.NSTATE = MSTATE;
    s.NTASK = 1;
  } else {
    s.NSTATE = -MSTATE;
    s.NTASK = 3;
  }
  s.EWTCOM[0] = EWT;
  s.IERROR = (EWT != 0.0f) ? 3 : 2;
  if (MINT == 1) {
    s.MITER = 0;
    s.MXORD = 12;
  } else if (MINT == 2) {
    s.MITER = 2;
    s.MXORD = 5;
  } else {
    s.MITER = 2;
    s.MXORD = 12;
  }
  s.HMAX = 2.0f * std::fabs(TOUT - T);
  int32_t impl = IMPL;
  int32_t mxstep = MXSTEP;
  EQDIF3(N, T, Y, F, s.NSTATE, TOUT, s.NTASK, NROOT, EPS, s.EWTCOM, s.IERROR, MINT, s.MITER, impl, s.ML, s.MU,
         s.MXORD, s.HMAX, WORK, LENW, IWORK, LENIW, nullptr, nullptr, s.NDE, mxstep, G, nullptr);
  MSTATE = (MSTATE >= 0) ? s.NSTATE : -s.NSTATE;
}

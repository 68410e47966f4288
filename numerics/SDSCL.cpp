#include <algorithm>
#include <cstddef>
#include <cmath>

#include "numerics/eqdif3.h"

// Rescales the Nordsieck array to the step size H*RH: column J+1 is multiplied by RH**J.
// RH is first limited so that the step grows at most by RMAX and stays within HMAX.
void SDSCL(float& HMAX, int32_t& N, int32_t& NQ, float& RMAX, float& H, float& RC, float& RH, float* YH) {
  // The published routine tests the signed H against 1.
  if (H < 1.0f) {
    RH = std::min(std::min(std::fabs(H) * RH, std::fabs(H) * RMAX), HMAX) / std::fabs(H);
  } else {
    RH = std::min(std::min(RH, RMAX), HMAX / std::fabs(H));
  }
  float R1 = 1.0f;
  for (int32_t J = 1; J <= NQ; ++J) {
    R1 = R1 * RH;
    float* column = YH + static_cast<std::ptrdiff_t>(J) * N;
    for (int32_t I = 0; I < N; ++I) column[I] = column[I] * R1;
  }
  H = H * RH;
  RC = RC * RH;
}

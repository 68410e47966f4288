#include <cstddef>

#include "numerics/eqdif3.h"

// Multiplies the Nordsieck array by the Pascal triangle matrix (KSGN = +1), which predicts the
// solution and its scaled derivatives one step ahead, or by its inverse (KSGN = -1), which
// takes the prediction back. Columns are updated from the highest pair downwards.
void SDPSC(int32_t KSGN, int32_t& N, int32_t& NQ, float* YH) {
  auto column = [YH, &N](int32_t J) { return YH + static_cast<std::ptrdiff_t>(J - 1) * N; };
  for (int32_t J1 = 1; J1 <= NQ; ++J1) {
    for (int32_t J2 = J1; J2 <= NQ; ++J2) {
      const int32_t J = NQ - J2 + J1;
      float* low = column(J);
      const float* high = column(J + 1);
      if (KSGN > 0) {
        for (int32_t I = 0; I < N; ++I) low[I] = low[I] + high[I];
      } else {
        for (int32_t I = 0; I < N; ++I) low[I] = low[I] - high[I];
      }
    }
  }
}

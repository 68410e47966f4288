#include <algorithm>
#include <cstddef>

#include "numerics/eqdif3.h"

// Evaluates the interpolating polynomial held in the Nordsieck array (or its K-th
// derivative) at TOUT by Horner's rule in R = (TOUT - T)/H.
void SDNTP(float& H, int32_t K, int32_t& N, int32_t& NQ, float& T, float& TOUT, float* YH, float* Y) {
  auto yh = [YH, &N](int32_t I, int32_t J) -> float& { return YH[(I - 1) + static_cast<std::ptrdiff_t>(J - 1) * N]; };
  auto y = [Y](int32_t I) -> float& { return Y[I - 1]; };
  if (K == 0) {
    for (int32_t I = 1; I <= N; ++I) y(I) = yh(I, NQ + 1);
    const float R = (TOUT - T) / H;
    for (int32_t JJ = 1; JJ <= NQ; ++JJ) {
      const int32_t J = NQ + 1 - JJ;
      for (int32_t I = 1; I <= N; ++I) y(I) = yh(I, J) + R * y(I);
    }
    return;
  }
  const int32_t KUSED = std::min(K, NQ);
  float FACTOR = 1.0f;
  for (int32_t KK = 1; KK <= KUSED; ++KK) FACTOR = FACTOR * static_cast<float>(NQ + 1 - KK);
  for (int32_t I = 1; I <= N; ++I) y(I) = FACTOR * yh(I, NQ + 1);
  const float R = (TOUT - T) / H;
  for (int32_t JJ = KUSED + 1; JJ <= NQ; ++JJ) {
    const int32_t J = KUSED + 1 + NQ - JJ;
    FACTOR = 1.0f;
    for (int32_t KK = 1; KK <= KUSED; ++KK) FACTOR = FACTOR * static_cast<float>(J - KK);
    for (int32_t I = 1; I <= N; ++I) y(I) = FACTOR * yh(I, J) + R * y(I);
  }
  // H**(-KUSED) as Fortran forms a negative integer power: the reciprocal of the product.
  float HPOWER = 1.0f;
  for (int32_t KK = 1; KK <= KUSED; ++KK) HPOWER = HPOWER * H;
  const float SCALE = 1.0f / HPOWER;
  for (int32_t I = 1; I <= N; ++I) y(I) = y(I) * SCALE;
}

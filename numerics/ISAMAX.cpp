#include <cmath>

#include "numerics/linpack.h"

// Index of the first element of largest magnitude. A negative increment walks the vector
// from its far end, so the index counts the elements in the order they are visited.
int32_t ISAMAX(int32_t N, const float* SX, int32_t INCX) {
  if (N <= 0) return 0;
  if (N == 1) return 1;
  auto sx = [SX](int32_t i) { return SX[i - 1]; };
  int32_t index = 1;
  if (INCX == 1) {
    float smax = std::fabs(sx(1));
    for (int32_t I = 2; I <= N; ++I) {
      const float xmag = std::fabs(sx(I));
      if (xmag > smax) {
        index = I;
        smax = xmag;
      }
    }
    return index;
  }
  int32_t IX = 1;
  if (INCX < 0) IX = (1 - N) * INCX + 1;
  float smax = std::fabs(sx(IX));
  IX = IX + INCX;
  for (int32_t I = 2; I <= N; ++I) {
    const float xmag = std::fabs(sx(IX));
    if (xmag > smax) {
      index = I;
      smax = xmag;
    }
    IX = IX + INCX;
  }
  return index;
}

#include "numerics/linpack.h"

// Sum of SX*SY. Unit strides take the first MOD(N, 5) products one by one, then add each
// group of five products to the running sum as one left-to-right expression; other strides
// use a plain loop, a negative one starting from the far end.
float SDOT(int32_t N, const float* SX, int32_t INCX, const float* SY, int32_t INCY) {
  float STEMP = 0.0f;
  if (N <= 0) return STEMP;
  auto sx = [SX](int32_t i) { return SX[i - 1]; };
  auto sy = [SY](int32_t i) { return SY[i - 1]; };
  if (INCX == 1 && INCY == 1) {
    const int32_t M = N % 5;
    for (int32_t I = 1; I <= M; ++I) STEMP = STEMP + sx(I) * sy(I);
    for (int32_t I = M + 1; I <= N; I += 5) {
      STEMP = STEMP + sx(I) * sy(I) + sx(I + 1) * sy(I + 1) + sx(I + 2) * sy(I + 2) +
              sx(I + 3) * sy(I + 3) + sx(I + 4) * sy(I + 4);
    }
    return STEMP;
  }
  int32_t IX = 1;
  int32_t IY = 1;
  if (INCX < 0) IX = (1 - N) * INCX + 1;
  if (INCY < 0) IY = (1 - N) * INCY + 1;
  for (int32_t I = 1; I <= N; ++I) {
    STEMP = STEMP + sx(IX) * sy(IY);
    IX = IX + INCX;
    IY = IY + INCY;
  }
  return STEMP;
}

#include "numerics/linpack.h"

// SY <- SY + SA*SX. Unit strides are unrolled by four after the first MOD(N, 4) elements;
// other strides use a plain loop, a negative one starting from the far end.
void SAXPY(int32_t N, float SA, const float* SX, int32_t INCX, float* SY, int32_t INCY) {
  if (N <= 0 || SA == 0.0f) return;
  auto sx = [SX](int32_t i) { return SX[i - 1]; };
  auto sy = [SY](int32_t i) -> float& { return SY[i - 1]; };
  if (INCX == 1 && INCY == 1) {
    const int32_t M = N % 4;
    for (int32_t I = 1; I <= M; ++I) sy(I) = sy(I) + SA * sx(I);
    for (int32_t I = M + 1; I <= N; I += 4) {
      sy(I) = sy(I) + SA * sx(I);
      sy(I + 1) = sy(I + 1) + SA * sx(I + 1);
      sy(I + 2) = sy(I + 2) + SA * sx(I + 2);
      sy(I + 3) = sy(I + 3) + SA * sx(I + 3);
    }
    return;
  }
  int32_t IX = 1;
  int32_t IY = 1;
  if (INCX < 0) IX = (1 - N) * INCX + 1;
  if (INCY < 0) IY = (1 - N) * INCY + 1;
  for (int32_t I = 1; I <= N; ++I) {
    sy(IY) = sy(IY) + SA * sx(IX);
    IX = IX + INCX;
    IY = IY + INCY;
  }
}

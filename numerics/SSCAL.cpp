#include "numerics/linpack.h"

// SX <- SA*SX. Unit stride is unrolled by five after the first MOD(N, 5) elements; another
// stride runs I = 1, 1+INCX, ... up to N*INCX, which visits nothing when INCX is not positive.
void SSCAL(int32_t N, float SA, float* SX, int32_t INCX) {
  if (N <= 0) return;
  auto sx = [SX](int32_t i) -> float& { return SX[i - 1]; };
  if (INCX == 1) {
    const int32_t M = N % 5;
    for (int32_t I = 1; I <= M; ++I) sx(I) = SA * sx(I);
    for (int32_t I = M + 1; I <= N; I += 5) {
      sx(I) = SA * sx(I);
      sx(I + 1) = SA * sx(I + 1);
      sx(I + 2) = SA * sx(I + 2);
      sx(I + 3) = SA * sx(I + 3);
      sx(I + 4) = SA * sx(I + 4);
    }
    return;
  }
  const int32_t NINCX = N * INCX;
  for (int32_t I = 1; I <= NINCX; I += INCX) sx(I) = SA * sx(I);
}

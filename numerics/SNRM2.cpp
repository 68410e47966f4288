#include <cmath>

#include "numerics/linpack.h"

// Euclidean norm in one pass without destructive underflow or overflow. The elements are
// visited in order through four phases: leading zeros (phase 1), small elements summed
// scaled by the largest magnitude XMAX so far (phase 2), mid-range elements summed unscaled
// (phase 3), and, after an element at or above HITEST = CUTHI/N, scaled summation again
// (phase 4). The published routine switches phases with an assigned GO TO; the phases and
// the order of every operation are kept. The pass runs over the first COUNT elements of a
// vector of N; HITEST is the one of all N.
namespace {
float euclideanNorm(int32_t N, int32_t COUNT, const float* SX, int32_t INCX) {
  constexpr float CUTLO = 4.441E-16f;
  constexpr float CUTHI = 1.304E+19f;
  auto sx = [SX](int32_t i) { return SX[i - 1]; };

  enum class Phase { Zeros, Small, MidRange, Large };
  Phase phase = Phase::Zeros;
  float SUM = 0.0f;
  float XMAX = 0.0f;
  const int32_t NN = COUNT * INCX;
  int32_t I = 1;
  while (I <= NN) {
    const float x = sx(I);
    if (phase == Phase::Zeros) {
      if (std::fabs(x) > CUTLO) {
        phase = Phase::MidRange;
      } else if (x == 0.0f) {
        I = I + INCX;
        continue;
      } else {
        // First non-zero small element: start the scaled sum with it.
        phase = Phase::Small;
        XMAX = std::fabs(x);
        const float ratio = x / XMAX;
        SUM = SUM + ratio * ratio;
        I = I + INCX;
        continue;
      }
    } else if (phase == Phase::Small && std::fabs(x) > CUTLO) {
      SUM = (SUM * XMAX) * XMAX;
      phase = Phase::MidRange;
    }

    if (phase == Phase::MidRange) {
      const float HITEST = CUTHI / static_cast<float>(N);
      int32_t J = I;
      for (; J <= NN; J += INCX) {
        if (std::fabs(sx(J)) >= HITEST) break;
        SUM = SUM + sx(J) * sx(J);
      }
      if (J > NN) return std::sqrt(SUM);
      // An element at or above HITEST: rescale the sum by it and go on scaled.
      const float big = sx(J);
      SUM = (SUM / big) / big;
      XMAX = std::fabs(big);
      const float ratio = big / XMAX;
      SUM = SUM + ratio * ratio;
      phase = Phase::Large;
      I = J + INCX;
      continue;
    }

    // Phases 2 and 4 share the scaled summation.
    if (std::fabs(x) <= XMAX) {
      const float ratio = x / XMAX;
      SUM = SUM + ratio * ratio;
    } else {
      const float ratio = XMAX / x;
      SUM = 1.0f + SUM * (ratio * ratio);
      XMAX = std::fabs(x);
    }
    I = I + INCX;
  }
  return XMAX * std::sqrt(SUM);
}
}  // namespace

float SNRM2(int32_t N, const float* SX, int32_t INCX) {
  if (N <= 0 || INCX <= 0) return 0.0f;
  return euclideanNorm(N, N, SX, INCX);
}

// In every phase a zero of either sign is skipped or adds +0 to SUM; it changes neither SUM nor
// XMAX, unless an earlier NaN has made XMAX NaN (the zero would then set XMAX to 0).
float SNRM2Nonzeros(int32_t N, int32_t NZ, const float* SX) {
  if (N <= 0) return 0.0f;
  return euclideanNorm(N, NZ, SX, 1);
}

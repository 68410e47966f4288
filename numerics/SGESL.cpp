#include "numerics/linpack.h"

namespace {

// SY <- SY + SA*SX over N elements: SAXPY's operations on each element (nothing for a zero SA),
// in a loop of its own that the compiler can vectorise; the factors and the right-hand side
// are distinct arrays.
void addMultiple(int32_t N, float SA, const float* __restrict SX, float* __restrict SY) {
  if (SA == 0.0f) return;
  for (int32_t I = 0; I < N; ++I) SY[I] = SY[I] + SA * SX[I];
}

}  // namespace

// Solves A*x = B (JOB = 0) or transpose(A)*x = B (JOB != 0) with the factors left by SGEFA.
// There is no test for a zero pivot: callers solve only after SGEFA returned INFO = 0.
void SGESL(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B, int32_t JOB) {
  auto a = [A, LDA](int32_t i, int32_t j) -> const float& { return A[(i - 1) + (j - 1) * LDA]; };
  auto b = [B](int32_t i) -> float& { return B[i - 1]; };
  auto ipvt = [IPVT](int32_t k) { return IPVT[k - 1]; };
  if (JOB == 0) {
    // Forward elimination: solve L*y = B.
    for (int32_t K = 1; K <= N - 1; ++K) {
      const int32_t L = ipvt(K);
      const float T = b(L);
      if (L != K) {
        b(L) = b(K);
        b(K) = T;
      }
      addMultiple(N - K, T, &a(K + 1, K), &b(K + 1));
    }
    // Back substitution: solve U*x = y.
    for (int32_t K = N; K >= 1; --K) {
      b(K) = b(K) / a(K, K);
      const float T = -b(K);
      addMultiple(K - 1, T, &a(1, K), &b(1));
    }
    return;
  }
  // Solve transpose(U)*y = B.
  for (int32_t K = 1; K <= N; ++K) {
    const float T = SDOT(K - 1, &a(1, K), 1, &b(1), 1);
    b(K) = (b(K) - T) / a(K, K);
  }
  // Solve transpose(L)*x = y, undoing the interchanges from the last step to the first.
  for (int32_t K = N - 1; K >= 1; --K) {
    b(K) = b(K) + SDOT(N - K, &a(K + 1, K), 1, &b(K + 1), 1);
    const int32_t L = ipvt(K);
    if (L != K) {
      const float T = b(L);
      b(L) = b(K);
      b(K) = T;
    }
  }
}

#include <algorithm>

#include "numerics/linpack.h"

// Solves the banded system A*x = B (JOB = 0) or transpose(A)*x = B (JOB != 0) with the
// factors left by SGBFA. There is no test for a zero pivot.
void SGBSL(const float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, const int32_t* IPVT,
           float* B, int32_t JOB) {
  auto abd = [ABD, LDA](int32_t i, int32_t j) -> const float& { return ABD[(i - 1) + (j - 1) * LDA]; };
  auto b = [B](int32_t i) -> float& { return B[i - 1]; };
  auto ipvt = [IPVT](int32_t k) { return IPVT[k - 1]; };
  const int32_t M = MU + ML + 1;
  if (JOB == 0) {
    // Forward elimination: solve L*y = B.
    if (ML != 0) {
      for (int32_t K = 1; K <= N - 1; ++K) {
        const int32_t LM = std::min(ML, N - K);
        const int32_t L = ipvt(K);
        const float T = b(L);
        if (L != K) {
          b(L) = b(K);
          b(K) = T;
        }
        SAXPY(LM, T, &abd(M + 1, K), 1, &b(K + 1), 1);
      }
    }
    // Back substitution: solve U*x = y.
    for (int32_t K = N; K >= 1; --K) {
      b(K) = b(K) / abd(M, K);
      const int32_t LM = std::min(K, M) - 1;
      const int32_t LA = M - LM;
      const int32_t LB = K - LM;
      const float T = -b(K);
      SAXPY(LM, T, &abd(LA, K), 1, &b(LB), 1);
    }
    return;
  }
  // Solve transpose(U)*y = B.
  for (int32_t K = 1; K <= N; ++K) {
    const int32_t LM = std::min(K, M) - 1;
    const int32_t LA = M - LM;
    const int32_t LB = K - LM;
    const float T = SDOT(LM, &abd(LA, K), 1, &b(LB), 1);
    b(K) = (b(K) - T) / abd(M, K);
  }
  // Solve transpose(L)*x = y, undoing the interchanges from the last step to the first.
  if (ML != 0) {
    for (int32_t K = N - 1; K >= 1; --K) {
      const int32_t LM = std::min(ML, N - K);
      b(K) = b(K) + SDOT(LM, &abd(M + 1, K), 1, &b(K + 1), 1);
      const int32_t L = ipvt(K);
      if (L != K) {
        const float T = b(L);
        b(L) = b(K);
        b(K) = T;
      }
    }
  }
}

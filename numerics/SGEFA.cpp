#include "numerics/linpack.h"

// LU factorisation by Gaussian elimination with partial pivoting, column oriented. A zero
// pivot column is left as it is and reported through INFO; the elimination goes on.
void SGEFA(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO) {
  auto a = [A, LDA](int32_t i, int32_t j) -> float& { return A[(i - 1) + (j - 1) * LDA]; };
  auto ipvt = [IPVT](int32_t k) -> int32_t& { return IPVT[k - 1]; };
  INFO = 0;
  for (int32_t K = 1; K <= N - 1; ++K) {
    const int32_t L = ISAMAX(N - K + 1, &a(K, K), 1) + K - 1;
    ipvt(K) = L;
    if (a(L, K) == 0.0f) {
      INFO = K;
      continue;
    }
    if (L != K) {
      const float T = a(L, K);
      a(L, K) = a(K, K);
      a(K, K) = T;
    }
    // Negated multipliers below the diagonal.
    const float T = -1.0f / a(K, K);
    SSCAL(N - K, T, &a(K + 1, K), 1);
    // Row elimination with column indexing. SAXPY does nothing for a zero TJ, the common case
    // in a sparse matrix: the call is left out.
    for (int32_t J = K + 1; J <= N; ++J) {
      const float TJ = a(L, J);
      if (L != K) {
        a(L, J) = a(K, J);
        a(K, J) = TJ;
      }
      if (TJ != 0.0f) SAXPY(N - K, TJ, &a(K + 1, K), 1, &a(K + 1, J), 1);
    }
  }
  ipvt(N) = N;
  if (a(N, N) == 0.0f) INFO = N;
}

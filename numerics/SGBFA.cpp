#include <algorithm>

#include "numerics/linpack.h"

// Banded LU factorisation with partial pivoting. Element (I,J) of the matrix lies at
// ABD(I-J+M, J) with M = ML+MU+1; rows 1..ML of ABD receive the fill-in. A zero pivot column
// is left as it is and reported through INFO; the elimination goes on.
void SGBFA(float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, int32_t* IPVT, int32_t& INFO) {
  auto abd = [ABD, LDA](int32_t i, int32_t j) -> float& { return ABD[(i - 1) + (j - 1) * LDA]; };
  auto ipvt = [IPVT](int32_t k) -> int32_t& { return IPVT[k - 1]; };
  const int32_t M = ML + MU + 1;
  INFO = 0;

  // Zero the fill-in rows of the initial columns.
  const int32_t J0 = MU + 2;
  const int32_t J1 = std::min(N, M) - 1;
  for (int32_t JZ = J0; JZ <= J1; ++JZ) {
    const int32_t I0 = M + 1 - JZ;
    for (int32_t I = I0; I <= ML; ++I) abd(I, JZ) = 0.0f;
  }
  int32_t JZ = J1;
  int32_t JU = 0;

  for (int32_t K = 1; K <= N - 1; ++K) {
    // Zero the fill-in rows of the column entering the band.
    JZ = JZ + 1;
    if (JZ <= N) {
      for (int32_t I = 1; I <= ML; ++I) abd(I, JZ) = 0.0f;
    }
    // Pivot among the diagonal element and the LM elements below it.
    const int32_t LM = std::min(ML, N - K);
    int32_t L = ISAMAX(LM + 1, &abd(M, K), 1) + M - 1;
    ipvt(K) = L + K - M;
    if (abd(L, K) == 0.0f) {
      INFO = K;
      continue;
    }
    if (L != M) {
      const float T = abd(L, K);
      abd(L, K) = abd(M, K);
      abd(M, K) = T;
    }
    // Negated multipliers.
    const float T = -1.0f / abd(M, K);
    SSCAL(LM, T, &abd(M + 1, K), 1);
    // Row elimination with column indexing, within the current upper bandwidth JU.
    JU = std::min(std::max(JU, MU + ipvt(K)), N);
    int32_t MM = M;
    for (int32_t J = K + 1; J <= JU; ++J) {
      L = L - 1;
      MM = MM - 1;
      const float TJ = abd(L, J);
      if (L != MM) {
        abd(L, J) = abd(MM, J);
        abd(MM, J) = TJ;
      }
      SAXPY(LM, TJ, &abd(M + 1, K), 1, &abd(MM + 1, J), 1);
    }
  }
  ipvt(N) = N;
  if (abd(M, N) == 0.0f) INFO = N;
}

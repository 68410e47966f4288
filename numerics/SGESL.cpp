#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/linpack.h"

namespace {

// SY <- SY + SA*SX over N elements: SAXPY's operations on each element (nothing for a zero SA),
// in a loop of its own that the compiler can vectorise; the factors and the right-hand side
// are distinct arrays.
void addMultiple(int32_t N, float SA, const float* __restrict SX, float* __restrict SY) {
  if (SA == 0.0f) return;
  for (int32_t I = 0; I < N; ++I) SY[I] = SY[I] + SA * SX[I];
}

bool isNegativeZero(float x) { return std::bit_cast<uint32_t>(x) == 0x80000000u; }

// The rows of B that may hold a negative zero: first .. last (none when first > last).
struct NegativeZeroRows {
  int32_t first;
  int32_t last;

  void note(int32_t row, float value) {
    if (!isNegativeZero(value)) return;
    first = std::min(first, row);
    last = std::max(last, row);
  }
  bool within(int32_t from, int32_t to) const { return first <= to && from <= last && first <= last; }
};

// SGESL's solution of A*x = B over the known extents of the factors. Outside its extent, a
// column of the factors holds zeros z; with T finite, T*z is a zero p, and under round to
// nearest x + (-0) = x for every x, x + (+0) = x for every x but -0 (no arithmetic makes a
// signalling NaN, the other value that would change). So the operations there are left out
// when no row they reach holds a negative zero, the whole column taken otherwise (and for a T
// that is not finite). An element of B becomes a negative zero only as the sum of two
// negative zeros, so the rows that may hold one change through the interchanges alone.
void solveWithinExtents(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B,
                        const FactorExtents& extents) {
  auto a = [A, LDA](int32_t i, int32_t j) -> const float& { return A[(i - 1) + (j - 1) * LDA]; };
  auto b = [B](int32_t i) -> float& { return B[i - 1]; };
  NegativeZeroRows negativeZeros{N + 1, 0};
  for (int32_t I = 1; I <= N; ++I) negativeZeros.note(I, b(I));
  // Forward elimination: solve L*y = B.
  for (int32_t K = 1; K <= N - 1; ++K) {
    const int32_t L = IPVT[K - 1];
    const float T = b(L);
    if (L != K) {
      b(L) = b(K);
      b(K) = T;
      negativeZeros.note(L, b(L));
      negativeZeros.note(K, T);
    }
    const int32_t lowerLast = extents.lowerLast[static_cast<size_t>(K - 1)];
    const bool skip = std::isfinite(T) && !negativeZeros.within(lowerLast + 1, N);
    const int32_t last = skip ? lowerLast : N;
    addMultiple(last - K, T, &a(K + 1, K), &b(K + 1));
  }
  // Back substitution: solve U*x = y. The division gives row K its final value, which no
  // later column reaches.
  for (int32_t K = N; K >= 1; --K) {
    b(K) = b(K) / a(K, K);
    const float T = -b(K);
    const int32_t upperFirst = extents.upperFirst[static_cast<size_t>(K - 1)];
    const bool skip = std::isfinite(T) && !negativeZeros.within(1, upperFirst - 1);
    const int32_t first = skip ? upperFirst : 1;
    addMultiple(K - first, T, &a(first, K), &b(first));
  }
}

// The LINPACK loops of SGESL over every row.
void solveDense(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B, int32_t JOB) {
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

// solveWithinExtents, and solveDense on a copy of B: the check compares every element.
void checkedSolution(FactorizationCheck& check, const float* A, int32_t LDA, int32_t N, const int32_t* IPVT,
                     float* B, const FactorExtents& extents) {
  std::vector<float> denseB(B, B + std::max(N, 0));
  solveDense(A, LDA, N, IPVT, denseB.data(), 0);
  solveWithinExtents(A, LDA, N, IPVT, B, extents);
  bool same = true;
  for (int32_t I = 0; I < N; ++I) {
    same = same && std::bit_cast<uint32_t>(B[I]) == std::bit_cast<uint32_t>(denseB[static_cast<size_t>(I)]);
  }
  ++check.solves;
  if (!same) ++check.solveMismatches;
}

}  // namespace

// Solves A*x = B (JOB = 0) or transpose(A)*x = B (JOB != 0) with the factors left by SGEFA.
// There is no test for a zero pivot: callers solve only after SGEFA returned INFO = 0.
void SGESL(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B, int32_t JOB,
           const FactorExtents* EXTENTS) {
  const bool withinExtents = JOB == 0 && EXTENTS != nullptr && EXTENTS->known &&
                             EXTENTS->lowerLast.size() == static_cast<size_t>(std::max(N, 0));
  if (!withinExtents) {
    solveDense(A, LDA, N, IPVT, B, JOB);
  } else if (FactorizationCheck* check = activeFactorizationCheck(); check != nullptr) {
    checkedSolution(*check, A, LDA, N, IPVT, B, *EXTENTS);
  } else {
    solveWithinExtents(A, LDA, N, IPVT, B, *EXTENTS);
  }
}

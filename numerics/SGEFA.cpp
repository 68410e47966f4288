#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numerics/linpack.h"

// LU factorisation by Gaussian elimination with partial pivoting, column oriented. A zero
// pivot column is left as it is and reported through INFO; the elimination goes on.
//
// SGEFADense is the LINPACK loop over every row. SGEFA gives its results bit for bit while it
// skips the rows where the elimination changes no value. The zeros at the bottom of a column
// of the iteration matrix are mostly of one sign (a finite-difference column is scaled by one
// factor), and they stay zeros through the elimination: row i of column J gets
// a(i,J) + TJ*m(i), and the multiplier m(i) of a zero a(i,K) is a zero of one sign for all
// those rows when T = -1/a(K,K) is finite. With TJ finite the product is then a zero p of
// one sign too, and under round to nearest
//   x + (-0) = x for every x (-0 + -0 = -0, +0 + -0 = +0), and
//   x + (+0) = x for every x but -0, which becomes +0.
// So below the block of rows that hold the column's other values, the dense loop changes
// nothing when p = -0 and turns the negative zeros into positive ones when p = +0; SGEFA does
// just that, without the multiplications. (No arithmetic makes a signalling NaN, the one
// value that x + (-0) would change.)

namespace {

thread_local FactorizationCheck* activeCheck = nullptr;

constexpr uint32_t kNegativeZero = 0x80000000u;

// What the elimination knows of the zeros in the rows of a column below the current pivot row:
// rows tailStart .. N hold zeros of one sign (the zero tail; tailStart is N + 1 without one),
// and above the tail any negative zero lies in rows negativeFirst .. negativeLast (none when
// negativeFirst > negativeLast). Elimination never makes a new negative zero (x + p = -0 only
// for x = p = -0), so the range only narrows, but where row interchanges move one.
// upperFirst is the first pivot row whose entry in the column is not zero (the column's own
// index while there is none): above it the column of U holds zeros.
struct ColumnZeros {
  int32_t tailStart = 0;
  bool tailNegative = false;
  int32_t negativeFirst = 0;
  int32_t negativeLast = 0;
  int32_t upperFirst = 0;
};

// The zeros of a column of N rows: the tail found from the bottom; any row above it may hold
// a negative zero.
ColumnZeros columnZerosOf(const float* column, int32_t N, int32_t J) {
  const float bottom = column[N - 1];
  if (bottom != 0.0f) return {N + 1, false, 1, N, J};
  const auto bits = std::bit_cast<uint32_t>(bottom);
  // Two entries at a time, then the last one.
  const uint64_t pairBits = (uint64_t{bits} << 32) | bits;
  int32_t start = N;
  while (start > 2) {
    uint64_t pair;
    std::memcpy(&pair, column + start - 3, sizeof pair);
    if (pair != pairBits) break;
    start -= 2;
  }
  while (start > 1 && std::bit_cast<uint32_t>(column[start - 2]) == bits) --start;
  return {start, std::signbit(bottom), 1, start - 1, J};
}

// Widens the negative-zero range of a column to rows first .. last.
void coverNegativeZeros(ColumnZeros& zeros, int32_t first, int32_t last) {
  zeros.negativeFirst = std::min(zeros.negativeFirst, first);
  zeros.negativeLast = std::max(zeros.negativeLast, last);
}

// Ends the tail of a column above row `start` where that lies below its start: the rows that
// leave it keep their zeros.
void shortenTail(ColumnZeros& zeros, int32_t start) {
  if (start <= zeros.tailStart) return;
  if (zeros.tailNegative) coverNegativeZeros(zeros, zeros.tailStart, start - 1);
  zeros.tailStart = start;
}

// The elimination step of pivot column K on one column: a(i,J) + TJ*m(i) for the rows
// K+1 .. blockEnd of the multipliers' block, where below the block the multipliers are zeros
// of one sign (multiplierNegative) and TJ is finite.
void eliminateOverBlock(const float* __restrict columnK, float* __restrict columnJ, ColumnZeros& zeros, int32_t K, int32_t blockEnd,
                        int32_t N, float TJ, bool multiplierNegative) {
  // SAXPY's operation on each element, without the call for the few rows of a block (the
  // two columns are distinct, so the loop may be vectorised).
  for (int32_t I = K; I < blockEnd; ++I) columnJ[I] = columnJ[I] + TJ * columnK[I];
  shortenTail(zeros, blockEnd + 1);
  if (std::signbit(TJ) != multiplierNegative) return;  // x + (-0) = x
  // x + (+0) below the block: the negative zeros there become positive ones.
  const int32_t first = std::max(blockEnd + 1, zeros.negativeFirst);
  const int32_t last = std::min(zeros.tailStart - 1, zeros.negativeLast);
  for (int32_t I = first; I <= last; ++I) columnJ[I - 1] = columnJ[I - 1] + 0.0f;
  zeros.negativeLast = std::min(zeros.negativeLast, blockEnd);
  if (zeros.tailNegative) {
    std::fill(columnJ + zeros.tailStart - 1, columnJ + N, 0.0f);
    zeros.tailNegative = false;
  }
}

// The columns J = from .. N, ascending, whose entry in a row is not zero, into `columns`; their
// count. `entry` is the row's entry in column `from`, the next ones LDA apart. Every column is
// written and the count advanced by the test, without a branch on it.
int32_t nonzeroColumns(const float* entry, int32_t from, int32_t N, int32_t LDA, int32_t* columns) {
  int32_t count = 0;
  for (int32_t J = from; J <= N; ++J, entry += LDA) {
    columns[count] = J;
    // The bits shifted left are zero for +0 and -0 alone.
    count += (std::bit_cast<uint32_t>(*entry) << 1) != 0 ? 1 : 0;
  }
  return count;
}

// SGEFA's elimination, skipping the rows below each pivot column's block as described above.
// The extents of the factors follow: below the block the multipliers of column K are zeros
// (T times zeros of the tail), and row K of U is the pivot row after the interchange, whose
// zeros the elimination passes over. Column K's multipliers and row K of U change no more
// after step K.
void factorOverBlocks(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO, FactorExtents& extents) {
  auto a = [A, LDA](int32_t i, int32_t j) -> float& { return A[(i - 1) + (j - 1) * LDA]; };
  auto ipvt = [IPVT](int32_t k) -> int32_t& { return IPVT[k - 1]; };
  // Kept for the thread's next factorisation, so that none allocates after the first; reached
  // through plain pointers in the loops (a thread-local object's address is looked up anew).
  thread_local std::vector<ColumnZeros> columnZerosStorage;
  thread_local std::vector<int32_t> pivotRowStorage;
  columnZerosStorage.resize(static_cast<size_t>(std::max(N, 0)) + 1);
  pivotRowStorage.resize(static_cast<size_t>(std::max(N, 0)));
  ColumnZeros* const columnZeros = columnZerosStorage.data();
  int32_t* const pivotRowColumns = pivotRowStorage.data();
  for (int32_t J = 1; J <= N; ++J) columnZeros[J] = columnZerosOf(&a(1, J), N, J);
  extents.lowerLast.resize(static_cast<size_t>(std::max(N, 0)));
  extents.upperFirst.resize(static_cast<size_t>(std::max(N, 0)));
  extents.known = true;
  INFO = 0;
  for (int32_t K = 1; K <= N - 1; ++K) {
    const ColumnZeros pivotZeros = columnZeros[K];
    // The zeros of the tail never exceed the magnitudes above them (nor a NaN).
    const int32_t searchEnd = std::max(K, pivotZeros.tailStart - 1);
    const int32_t L = ISAMAX(searchEnd - K + 1, &a(K, K), 1) + K - 1;
    ipvt(K) = L;
    if (a(L, K) == 0.0f) {
      // Row K keeps its entries without an elimination: nothing is known of the factors.
      INFO = K;
      extents.known = false;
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
    // The multipliers' block: rows K+1 .. blockEnd, below it zeros of one sign (the whole
    // column when T is not finite and its products with zeros may be NaN).
    const bool blocked = std::isfinite(T) && pivotZeros.tailStart <= N;
    const int32_t blockEnd = blocked ? pivotZeros.tailStart - 1 : N;
    extents.lowerLast[static_cast<size_t>(K - 1)] = blockEnd;
    const bool multiplierNegative = std::signbit(T) != pivotZeros.tailNegative;
    if (L != K) {
      // Row interchange; row L takes row K's entry.
      for (int32_t J = K + 1; J <= N; ++J) {
        ColumnZeros& zeros = columnZeros[J];
        const float entry = a(K, J);
        a(K, J) = a(L, J);
        a(L, J) = entry;
        if (L >= zeros.tailStart && (entry != 0.0f || std::signbit(entry) != zeros.tailNegative)) {
          shortenTail(zeros, L + 1);
        }
        if (std::bit_cast<uint32_t>(entry) == kNegativeZero && L < zeros.tailStart) coverNegativeZeros(zeros, L, L);
      }
    }
    // Row elimination with column indexing. A zero TJ changes nothing, the common case in a
    // sparse matrix: the columns are visited through the non-zero entries of row K (which
    // the elimination of a column leaves as they are).
    const int32_t columns = nonzeroColumns(&a(K, K + 1), K + 1, N, LDA, pivotRowColumns);
    for (int32_t n = 0; n < columns; ++n) {
      const int32_t J = pivotRowColumns[n];
      const float TJ = a(K, J);
      ColumnZeros& zeros = columnZeros[J];
      zeros.upperFirst = std::min(zeros.upperFirst, K);
      if (blocked && std::isfinite(TJ)) {
        eliminateOverBlock(&a(1, K), &a(1, J), zeros, K, blockEnd, N, TJ, multiplierNegative);
      } else {
        SAXPY(N - K, TJ, &a(K + 1, K), 1, &a(K + 1, J), 1);
        zeros = {N + 1, false, 1, N, zeros.upperFirst};
      }
    }
  }
  ipvt(N) = N;
  if (a(N, N) == 0.0f) INFO = N;
  if (N >= 1) extents.lowerLast[static_cast<size_t>(N - 1)] = N;  // no row below the last
  for (int32_t J = 1; J <= N; ++J) extents.upperFirst[static_cast<size_t>(J - 1)] = columnZeros[J].upperFirst;
}

bool sameBits(float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); }

// factorOverBlocks, and SGEFADense on a copy of the matrix: the check compares every entry,
// pivot and INFO.
void checkedFactorization(FactorizationCheck& check, float* A, int32_t LDA, int32_t N, int32_t* IPVT,
                          int32_t& INFO, FactorExtents& extents) {
  const auto entries = static_cast<size_t>(LDA) * static_cast<size_t>(std::max(N, 0));
  std::vector<float> denseA(A, A + entries);
  std::vector<int32_t> densePivots(static_cast<size_t>(std::max(N, 0)));
  int32_t denseInfo = 0;
  SGEFADense(denseA.data(), LDA, N, densePivots.data(), denseInfo);
  factorOverBlocks(A, LDA, N, IPVT, INFO, extents);
  bool same = INFO == denseInfo && std::equal(densePivots.begin(), densePivots.end(), IPVT);
  for (int32_t J = 0; J < N; ++J) {
    for (int32_t I = 0; I < N; ++I) {
      const size_t at = static_cast<size_t>(I) + static_cast<size_t>(J) * static_cast<size_t>(LDA);
      same = same && sameBits(A[at], denseA[at]);
    }
  }
  ++check.factorizations;
  if (!same) ++check.mismatches;
}

}  // namespace

void checkFactorizations(FactorizationCheck* check) { activeCheck = check; }

FactorizationCheck* activeFactorizationCheck() { return activeCheck; }

void SGEFA(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO, FactorExtents* EXTENTS) {
  // Without the caller's record the extents are found all the same, into the thread's own.
  thread_local FactorExtents unused;
  FactorExtents& extents = EXTENTS != nullptr ? *EXTENTS : unused;
  if (activeCheck != nullptr) {
    checkedFactorization(*activeCheck, A, LDA, N, IPVT, INFO, extents);
  } else {
    factorOverBlocks(A, LDA, N, IPVT, INFO, extents);
  }
}

void SGEFADense(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO) {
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
    // Row elimination with column indexing. SAXPY does nothing for a zero TJ: the call is
    // left out.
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

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "numerics/linpack.h"

namespace {

// Column-major N x N matrix from rows written as one reads them.
std::vector<float> columnMajor(int32_t n, const std::vector<float>& rows) {
  // The input lists rows and the routines expect columns, so element (i, j) moves from i * n + j
  // to i + j * n. Swapping the two would silently test the transposed matrix.
  std::vector<float> a(static_cast<size_t>(n * n));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) a[static_cast<size_t>(i + j * n)] = rows[static_cast<size_t>(i * n + j)];
  return a;
}

std::vector<float> multiply(int32_t n, const std::vector<float>& a, const std::vector<float>& x,
                            bool transpose) {
  // Forms A x, or the transposed product when asked, so that a right-hand side can be made for a
  // solution known in advance.
  std::vector<float> b(static_cast<size_t>(n), 0.0f);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const float aij = transpose ? a[static_cast<size_t>(j + i * n)] : a[static_cast<size_t>(i + j * n)];
      b[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] + aij * x[static_cast<size_t>(j)];
    }
  return b;
}

TEST(IsamaxTest, FirstIndexOfLargestMagnitudeInVisitOrder) {
  const std::vector<float> v = {1.0f, -3.0f, 3.0f, 0.5f, -7.0f, 7.0f};
  struct Case {
    int32_t n;
    int32_t incx;
    int32_t expected;
  };
  const Case cases[] = {
      {3, 1, 2},   // |-3| = |3|: the tie keeps the first
      {0, 1, 0},   {-2, 1, 0}, {1, 1, 1},
      {3, 2, 3},   // visits 1, 3, -7
      {6, 1, 5},   // -7 before 7
      {3, -2, 1},  // visits -7, 3, 1 from the far end
  };
  for (const Case& c : cases) {
    // The result is the 1-based count of the visit, not an array index. With n = 3 and stride 2
    // the largest value sits at array index 4 but is the third visited, hence 3; with stride -2 it
    // is visited first, hence 1. A count of zero or less gives 0.
    EXPECT_EQ(ISAMAX(c.n, v.data(), c.incx), c.expected) << "n=" << c.n << " incx=" << c.incx;
  }
}

TEST(SaxpyTest, ZeroFactorLeavesYUntouchedEvenForNonFiniteX) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> x = {nan, std::numeric_limits<float>::infinity(), 1.0f};
  std::vector<float> y = {1.0f, 2.0f, 3.0f};
  // Multiplying NaN or infinity by zero would give NaN, so a zero factor must return before any
  // arithmetic.
  SAXPY(3, 0.0f, x.data(), 1, y.data(), 1);
  // Stride 2 would reach index 4 of a three-element x, so this call also relies on x not being
  // read when the factor is zero.
  SAXPY(3, 0.0f, x.data(), 2, y.data(), -1);
  EXPECT_EQ(y, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST(SaxpyTest, UnrolledAndStridedLoopsMatchElementwiseUpdate) {
  // Lengths 1 to 9 give a loop unrolled by four every possible remainder, both without and with a
  // full block before or after it.
  for (int32_t n = 1; n <= 9; ++n) {
    // Stride 2 reads x up to index 2n - 2, which sets the size. In the unit-stride call the upper
    // half of y serves as a guard that must stay unchanged.
    std::vector<float> x(static_cast<size_t>(2 * n)), y(static_cast<size_t>(2 * n));
    for (int32_t i = 0; i < 2 * n; ++i) {
      x[static_cast<size_t>(i)] = 0.1f * static_cast<float>(i + 1);
      y[static_cast<size_t>(i)] = 1.0f / static_cast<float>(i + 3);
    }
    std::vector<float> unit = y;
    SAXPY(n, 0.7f, x.data(), 1, unit.data(), 1);
    for (int32_t i = 0; i < 2 * n; ++i) {
      const float expected = i < n ? y[static_cast<size_t>(i)] + 0.7f * x[static_cast<size_t>(i)] : y[static_cast<size_t>(i)];
      EXPECT_EQ(unit[static_cast<size_t>(i)], expected) << "n=" << n << " i=" << i;
    }
    // x with stride 2 from the front, y with stride -1: y(n), y(n-1), ... receive x(1), x(3), ...
    std::vector<float> strided = y;
    SAXPY(n, 0.7f, x.data(), 2, strided.data(), -1);
    for (int32_t k = 0; k < n; ++k) {
      // A negative stride starts at the far end of the n elements, so visit k updates index n - 1
      // - k.
      const size_t iy = static_cast<size_t>(n - 1 - k);
      EXPECT_EQ(strided[iy], y[iy] + 0.7f * x[static_cast<size_t>(2 * k)]) << "n=" << n << " k=" << k;
    }
  }
}

TEST(SdotTest, SumsProductsLeftToRightForEveryLengthAndStride) {
  // Values of very different size, so any other summation order changes the result.
  const std::vector<float> x = {1.0e8f, 1.0f, -1.0e8f, 3.0f, 0.1f, 7.0e7f, -0.3f, 2.5f, -7.0e7f, 1.0e-3f, 9.0f, 4.0f};
  const std::vector<float> y = {1.0f, 0.5f, 1.0f, 0.25f, 3.0f, 1.0f, 1.0f, 0.3f, 1.0f, 5.0f, 0.7f, 0.9f};
  EXPECT_EQ(SDOT(0, x.data(), 1, y.data(), 1), 0.0f);
  for (int32_t n = 1; n <= 12; ++n) {
    float sum = 0.0f;
    // The running sum is kept in float and built in index order; at 1.0e8 a float cannot register
    // an added 1, so partial sums taken in another order would round differently.
    for (int32_t i = 0; i < n; ++i) sum = sum + x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
    EXPECT_EQ(SDOT(n, x.data(), 1, y.data(), 1), sum) << "n=" << n;
  }
  // Stride 2 in x, -2 in y: x(1), x(3), ... meet y(2n-1), y(2n-3), ...
  const int32_t n = 6;
  float sum = 0.0f;
  // Both strides walk 11 elements, indices 0 to 10: x[0] meets y[10], x[2] meets y[8], and so on.
  for (int32_t k = 0; k < n; ++k) sum = sum + x[static_cast<size_t>(2 * k)] * y[static_cast<size_t>(2 * (n - 1 - k))];
  EXPECT_EQ(SDOT(n, x.data(), 2, y.data(), -2), sum);
}

TEST(SscalTest, ScalesUnitAndPositiveStridesAndIgnoresNegativeStride) {
  // Lengths up to 11 cover every remainder of a loop unrolled by five, with and without full
  // blocks.
  for (int32_t n = 1; n <= 11; ++n) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i);
    SSCAL(n, -0.5f, x.data(), 1);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(x[static_cast<size_t>(i)], -0.5f * (1.0f + static_cast<float>(i)));
  }
  std::vector<float> x = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  // Three elements at stride 2 are indices 0, 2 and 4; the values 2 and 4 between them must
  // survive.
  SSCAL(3, 2.0f, x.data(), 2);
  EXPECT_EQ(x, (std::vector<float>{2.0f, 2.0f, 6.0f, 4.0f, 10.0f}));
  // A negative stride does nothing here, whereas SAXPY and SDOT walk backwards with one. A count
  // of zero is likewise a no-op, so the vector must still match the previous result.
  SSCAL(3, 2.0f, x.data(), -1);
  SSCAL(0, 2.0f, x.data(), 1);
  EXPECT_EQ(x, (std::vector<float>{2.0f, 2.0f, 6.0f, 4.0f, 10.0f}));
}

TEST(Snrm2Test, NormWithoutUnderflowOrOverflow) {
  // Squaring directly would fail at both ends: 3.0e+20 squared exceeds the float range, and
  // 3.0e-20 squared falls below the smallest normal float. The cases therefore make the routine
  // start in, and switch between, its scaled and unscaled sums.
  struct Case {
    std::vector<float> x;
    float expected;
  };
  const Case cases[] = {
      {{3.0e-20f, 4.0e-20f}, 5.0e-20f},            // scaled small elements throughout
      {{3.0e+20f, 4.0e+20f}, 5.0e+20f},            // scaled large elements throughout
      {{0.0f, 0.0f, 0.0f}, 0.0f},                  // leading zeros only
      {{0.0f, 3.0f, 0.0f, 4.0f}, 5.0f},            // zeros, then mid-range
      {{1.0e-20f, 0.0f, 3.0f, -4.0f}, 5.0f},       // small, then mid-range
      {{3.0f, 4.0f, 1.2e+20f}, 1.2e+20f},          // mid-range, then large
      {{1.0e-30f, 3.0e+25f, 4.0e+25f}, 5.0e+25f},  // small, mid-range and large
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(SNRM2(static_cast<int32_t>(c.x.size()), c.x.data(), 1), c.expected) << c.x[0];
  }
  const std::vector<float> strided = {3.0f, 99.0f, 4.0f, 99.0f};
  // The 99s lie between the strided elements and would spoil the 3-4-5 result if read.
  EXPECT_EQ(SNRM2(2, strided.data(), 2), 5.0f);
  EXPECT_EQ(SNRM2(0, strided.data(), 1), 0.0f);
}

// Zeros, of either sign, change no phase of the pass: the norm of the non-zero elements alone,
// with the HITEST of the whole vector, is the whole vector's, bit for bit.
TEST(Snrm2Test, NonzerosAloneGiveTheNormOfTheWholeVector) {
  std::mt19937 engine(7);
  // Magnitudes of every phase for N = 400 (HITEST = CUTHI/400, about 3.3e16), and infinity.
  const float magnitudes[] = {1.0e-25f, 3.0e-17f, 1.0f, 2.5e3f, 1.0e16f, 4.0e16f, 1.0e30f,
                              std::numeric_limits<float>::infinity()};
  // The upper bound leaves out the last magnitude, infinity, which is drawn separately and rarely
  // so that many trials stay finite.
  std::uniform_int_distribution<size_t> magnitude(0, std::size(magnitudes) - 2);
  std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
  std::bernoulli_distribution zero(0.8), withInfinity(0.003);
  for (int32_t trial = 0; trial < 200; ++trial) {
    std::vector<float> whole(400);
    std::vector<float> nonzeros;
    for (float& x : whole) {
      if (zero(engine)) {
        x = mantissa(engine) < 0.0f ? -0.0f : 0.0f;
        continue;
      }
      x = withInfinity(engine) ? magnitudes[std::size(magnitudes) - 1] : mantissa(engine) * magnitudes[magnitude(engine)];
      nonzeros.push_back(x);
    }
    const float expected = SNRM2(400, whole.data(), 1);
    // The full length 400 is passed beside the shorter count because the threshold HITEST depends
    // on it; using the number of non-zeros would switch phases at a different magnitude.
    const float alone = SNRM2Nonzeros(400, static_cast<int32_t>(nonzeros.size()), nonzeros.data());
    // Comparing bits lets a NaN match an identical NaN, which float equality would reject, and
    // tells apart results that differ in the last place.
    EXPECT_EQ(std::bit_cast<uint32_t>(alone), std::bit_cast<uint32_t>(expected)) << "trial " << trial;
  }
  // With no non-zeros the norm is 0 and there is no element to read, so a null pointer is
  // accepted.
  EXPECT_EQ(SNRM2Nonzeros(400, 0, nullptr), 0.0f);
}

TEST(SgefaTest, FactorsWithPivotingAndNegatedMultipliers) {
  // Rows (2 1; 4 3): row 2 is the pivot, multiplier 1/2, U = (4 3; 0 -1/2).
  std::vector<float> a = columnMajor(2, {2.0f, 1.0f, 4.0f, 3.0f});
  int32_t ipvt[2];
  int32_t info = -1;
  SGEFA(a.data(), 2, 2, ipvt, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipvt[0], 2);
  EXPECT_EQ(ipvt[1], 2);
  // Stored by columns: pivot 4, then the multiplier 2/4 with its sign reversed, then 3 and the
  // updated 1 - 0.5 * 3 = -0.5.
  EXPECT_EQ(a, (std::vector<float>{4.0f, -0.5f, 3.0f, -0.5f}));
}

TEST(SgefaTest, ZeroColumnIsReportedAndTheRestStillFactored) {
  // Column 1 is zero; the trailing block is factored as if it stood alone.
  std::vector<float> a = columnMajor(3, {0.0f, 1.0f, 2.0f,  //
                                         0.0f, 1.0f, 5.0f,  //
                                         0.0f, 4.0f, 3.0f});
  int32_t ipvt[3];
  int32_t info = 0;
  SGEFA(a.data(), 3, 3, ipvt, info);
  // info names the column whose pivot is zero; it does not stop the elimination of later columns.
  EXPECT_EQ(info, 1);

  std::vector<float> block = columnMajor(2, {1.0f, 5.0f, 4.0f, 3.0f});
  int32_t blockPivots[2];
  int32_t blockInfo = -1;
  SGEFA(block.data(), 2, 2, blockPivots, blockInfo);
  EXPECT_EQ(blockInfo, 0);
  EXPECT_EQ(ipvt[0], 1);
  // The block's pivots count from its own first row, which is row 2 of the full matrix. Its pivot
  // is the 4 in its second row, so 2 becomes 3.
  EXPECT_EQ(ipvt[1], blockPivots[0] + 1);
  EXPECT_EQ(ipvt[2], 3);
  // Indices 4, 5, 7 and 8 are the trailing 2 x 2 block of a column-major 3 x 3 matrix.
  EXPECT_EQ(a[4], block[0]);
  EXPECT_EQ(a[5], block[1]);
  EXPECT_EQ(a[7], block[2]);
  EXPECT_EQ(a[8], block[3]);

  std::vector<float> zero = {0.0f};
  int32_t pivot = 0;
  SGEFA(zero.data(), 1, 1, &pivot, info);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(pivot, 1);
}

namespace {

// A sparse matrix like an iteration matrix I - h*J, with the traps of the elimination over
// the non-zero blocks: each column's zeros of one sign (a finite-difference column scaled by
// one factor) or of mixed signs, off-diagonal entries that force row interchanges, a zero
// column, a tiny pivot whose reciprocal overflows, infinities and NaNs.
std::vector<float> sparseTestMatrix(std::mt19937& random, int32_t n, int32_t trap) {
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::vector<float> a(static_cast<size_t>(n * n));
  for (int32_t j = 0; j < n; ++j) {
    const bool negativeZeros = random() % 2 == 0;
    const bool mixedZeros = random() % 5 == 0;
    const int32_t lastRow = std::min(n - 1, j + static_cast<int32_t>(random() % 4));  // the column's lowest value
    for (int32_t i = 0; i < n; ++i) {
      const bool filled = i == j || (i <= lastRow && random() % 3 == 0) || random() % 12 == 0;
      const bool negative = mixedZeros ? random() % 2 == 0 : negativeZeros;
      a[static_cast<size_t>(i + j * n)] = filled ? value(random) : (negative ? -0.0f : 0.0f);
    }
  }
  auto entry = [&](int32_t i, int32_t j) -> float& { return a[static_cast<size_t>(i + j * n)]; };
  const int32_t i = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
  const int32_t j = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
  switch (trap) {
    case 1:
      entry(i, j) = 50.0f;  // a pivot off the diagonal
      break;
    case 2:
      for (int32_t r = 0; r < n; ++r) entry(r, j) = random() % 2 == 0 ? 0.0f : -0.0f;  // a zero column
      break;
    case 3:
      for (int32_t r = 0; r < n; ++r) entry(r, j) = r == j ? 1.0e-45f : 0.0f;  // -1/pivot overflows
      break;
    case 4:
      entry(i, j) = std::numeric_limits<float>::infinity();
      break;
    case 5:
      entry(i, j) = std::numeric_limits<float>::quiet_NaN();
      break;
    default:
      break;
  }
  return a;
}

std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<uint32_t> bits;
  for (const float v : values) bits.push_back(std::bit_cast<uint32_t>(v));
  return bits;
}

}  // namespace

TEST(SgefaTest, TheEliminationOverTheNonZeroBlocksGivesTheDenseBits) {
  std::mt19937 random(11);
  for (int32_t trial = 0; trial < 3000; ++trial) {
    const int32_t n = 1 + trial % 40;
    const int32_t trap = trial % 6;
    const std::vector<float> matrix = sparseTestMatrix(random, n, trap);
    std::vector<float> blocks = matrix;
    std::vector<float> dense = matrix;
    std::vector<int32_t> blockPivots(static_cast<size_t>(n)), densePivots(static_cast<size_t>(n));
    int32_t blockInfo = -1, denseInfo = -1;
    SGEFA(blocks.data(), n, n, blockPivots.data(), blockInfo);
    SGEFADense(dense.data(), n, n, densePivots.data(), denseInfo);
    ASSERT_EQ(bitsOf(blocks), bitsOf(dense)) << "trial " << trial << ", n " << n << ", trap " << trap;
    ASSERT_EQ(blockPivots, densePivots) << "trial " << trial;
    ASSERT_EQ(blockInfo, denseInfo) << "trial " << trial;
  }
}

TEST(SgefaTest, TheCheckFactorsEachMatrixTwiceAndCountsTheFactorisations) {
  std::mt19937 random(12);
  FactorizationCheck check;
  checkFactorizations(&check);
  for (int32_t trial = 0; trial < 20; ++trial) {
    std::vector<float> matrix = sparseTestMatrix(random, 20, trial % 6);
    std::vector<float> dense = matrix;
    std::vector<int32_t> pivots(20), densePivots(20);
    int32_t info = -1, denseInfo = -1;
    SGEFA(matrix.data(), 20, 20, pivots.data(), info);
    SGEFADense(dense.data(), 20, 20, densePivots.data(), denseInfo);
    EXPECT_EQ(bitsOf(matrix), bitsOf(dense));  // the checked factorisation leaves SGEFA's results
  }
  checkFactorizations(nullptr);
  EXPECT_EQ(check.factorizations, 20);
  EXPECT_EQ(check.mismatches, 0);
  std::vector<float> one = {2.0f};
  int32_t pivot = 0, info = 0;
  SGEFA(one.data(), 1, 1, &pivot, info);
  EXPECT_EQ(check.factorizations, 20);  // no longer checked
}

// The solution over the extents of the factors leaves out operations on their zeros; with
// right-hand sides that hold zeros of both signs, tiny values whose products underflow and an
// occasional infinity, it must give the bits of the solution over every row.
TEST(SgeslTest, TheSolutionWithinTheExtentsGivesTheDenseBits) {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  FactorExtents extents;
  for (int32_t trial = 0; trial < 3000; ++trial) {
    const int32_t n = 1 + trial % 40;
    std::vector<float> lu = sparseTestMatrix(random, n, trial % 6);
    std::vector<int32_t> pivots(static_cast<size_t>(n));
    int32_t info = -1;
    SGEFA(lu.data(), n, n, pivots.data(), info, &extents);
    std::vector<float> b(static_cast<size_t>(n));
    for (float& x : b) {
      switch (random() % 8) {
        case 0: x = 0.0f; break;
        case 1: x = -0.0f; break;
        case 2: x = 1.0e-30f * value(random); break;
        case 3: x = random() % 50 == 0 ? std::numeric_limits<float>::infinity() : value(random); break;
        default: x = value(random); break;
      }
    }
    std::vector<float> dense = b;
    SGESL(lu.data(), n, n, pivots.data(), b.data(), 0, &extents);
    SGESL(lu.data(), n, n, pivots.data(), dense.data(), 0);
    ASSERT_EQ(bitsOf(b), bitsOf(dense)) << "trial " << trial << ", n " << n << ", info " << info;
  }
}

TEST(SgeslTest, SolvesSystemAndTransposedSystem) {
  const int32_t n = 4;
  const std::vector<float> original = columnMajor(n, {1.0f, 2.0f, 0.5f, -1.0f,  //
                                                      4.0f, -1.0f, 3.0f, 2.0f,  //
                                                      -2.0f, 0.5f, 1.0f, 5.0f,  //
                                                      3.0f, 1.0f, -4.0f, 0.25f});
  const std::vector<float> x = {1.0f, -2.0f, 0.5f, 3.0f};
  // SGEFA overwrites its argument, and the original is still needed to build the right-hand sides.
  std::vector<float> lu = original;
  int32_t ipvt[n];
  int32_t info = -1;
  SGEFA(lu.data(), n, n, ipvt, info);
  // Solving divides by the pivots, so a zero pivot must end the test here.
  ASSERT_EQ(info, 0);
  for (int32_t job : {0, 1}) {
    // Job 0 solves with the matrix and job 1 with its transpose, so the product must be formed the
    // same way for x to be the answer.
    std::vector<float> b = multiply(n, original, x, job != 0);
    SGESL(lu.data(), n, n, ipvt, b.data(), job);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(b[static_cast<size_t>(i)], x[static_cast<size_t>(i)], 1.0e-5f) << "job=" << job;
  }
}

// A banded matrix factored and solved in band storage gives bit for bit the results of the
// dense routines: the band routines perform the same operations, minus those on zeros.
TEST(SgbfaTest, BandSolverReproducesDenseSolver) {
  struct Case {
    int32_t n, ml, mu;
  };
  for (const Case& c : {Case{7, 2, 1}, Case{6, 1, 3}, Case{5, 0, 2}, Case{5, 2, 0}, Case{1, 1, 1}}) {
    const int32_t n = c.n, ml = c.ml, mu = c.mu;
    const int32_t m = ml + mu + 1;
    // A band of ml + mu + 1 diagonals needs ml further rows on top, because row interchanges can
    // widen the upper part to ml + mu diagonals.
    const int32_t lda = 2 * ml + mu + 1;
    std::vector<float> dense(static_cast<size_t>(n * n), 0.0f);
    // The junk shows that the factorisation clears the fill-in rows itself; a value of -99 used by
    // mistake would upset the comparison with the dense result.
    std::vector<float> band(static_cast<size_t>(lda * n), -99.0f);  // fill-in rows hold junk
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i) {
        // Small diagonal entries force row interchanges inside the band.
        const float value = i == j ? 0.1f * static_cast<float>(j) : 1.0f + 0.37f * static_cast<float>(i) - 0.21f * static_cast<float>(j);
        dense[static_cast<size_t>((i - 1) + (j - 1) * n)] = value;
        // The diagonal lies in band row m, and element (i, j) in row i - j + m of column j. With
        // ml = 2 and mu = 1, m is 4 and lda is 6: (1,1) goes to index 3 and (3,1) to index 5, the
        // last of its column.
        band[static_cast<size_t>((i - j + m - 1) + (j - 1) * lda)] = value;
      }
    std::vector<int32_t> densePivots(static_cast<size_t>(n)), bandPivots(static_cast<size_t>(n));
    int32_t denseInfo = -1, bandInfo = -1;
    SGEFA(dense.data(), n, n, densePivots.data(), denseInfo);
    SGBFA(band.data(), lda, n, ml, mu, bandPivots.data(), bandInfo);
    EXPECT_EQ(bandInfo, denseInfo);
    ASSERT_EQ(bandInfo, 0);
    // Band pivots are row numbers of the full matrix, not rows within the band storage, so the two
    // lists can be compared directly.
    EXPECT_EQ(bandPivots, densePivots);
    for (int32_t job : {0, 1}) {
      std::vector<float> denseB(static_cast<size_t>(n)), bandB;
      for (int32_t i = 0; i < n; ++i) denseB[static_cast<size_t>(i)] = 1.0f - 0.3f * static_cast<float>(i * i);
      bandB = denseB;
      SGESL(dense.data(), n, n, densePivots.data(), denseB.data(), job);
      SGBSL(band.data(), lda, n, ml, mu, bandPivots.data(), bandB.data(), job);
      EXPECT_EQ(bandB, denseB) << "n=" << n << " ml=" << ml << " mu=" << mu << " job=" << job;
    }
  }
}

TEST(SgbfaTest, ZeroPivotIsReported) {
  // Tridiagonal with a zero first column inside the band.
  const int32_t n = 3, ml = 1, mu = 1, lda = 4;
  std::vector<float> band(static_cast<size_t>(lda * n), 0.0f);
  // Same mapping as above with m - 1 = ml + mu = 2, so (1,1) and (2,1) would be at indices 2 and
  // 3. They are never set, which leaves the first column without a usable pivot.
  auto set = [&](int32_t i, int32_t j, float v) { band[static_cast<size_t>((i - j + ml + mu) + (j - 1) * lda)] = v; };
  set(1, 2, 1.0f);
  set(2, 2, 2.0f);
  set(3, 2, 1.0f);
  set(2, 3, 1.0f);
  set(3, 3, 2.0f);
  std::vector<int32_t> pivots(3);
  int32_t info = 0;
  SGBFA(band.data(), lda, n, ml, mu, pivots.data(), info);
  EXPECT_EQ(info, 1);
  // The last column has no row below it to exchange with, so its pivot is n itself.
  EXPECT_EQ(pivots[2], 3);
}

}  // namespace

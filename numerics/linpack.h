#pragma once
// LINPACK LU factorisation and solution (dense and banded) and the level-1 BLAS kernels, in
// single precision. Arrays are passed by their first element and stored column by column;
// indices that a caller sees (IPVT, INFO, ISAMAX) are 1-based.
#include <cstdint>

#include <vector>

// Where the factors that SGEFA leaves may be non-zero: the multipliers of column K (rows
// K+1 .. N) are zeros below row lowerLast[K - 1], and column K of U (rows 1 .. K-1) holds
// zeros above row upperFirst[K - 1]. known is false until a factorisation fills them in and
// after one that met a zero pivot.
struct FactorExtents {
  bool known = false;
  std::vector<int32_t> lowerLast;
  std::vector<int32_t> upperFirst;
};

// SGEFA skips the rows where elimination changes nothing (zeros at the bottom of the columns)
// and gives the bits of SGEFADense, the plain LINPACK loops, zero signs included. With
// EXTENTS it also records where its factors may be non-zero.
void SGEFA(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO, FactorExtents* EXTENTS = nullptr);
void SGEFADense(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO);
// With the known EXTENTS of the factors, the solution of A*x = B (JOB = 0) leaves out the
// operations on their zeros that cannot change a bit of B; its results are those without.
void SGESL(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B, int32_t JOB,
           const FactorExtents* EXTENTS = nullptr);
void SGBFA(float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, int32_t* IPVT, int32_t& INFO);
void SGBSL(const float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, const int32_t* IPVT,
           float* B, int32_t JOB);

// A check of SGEFA against SGEFADense: while a check is set in a thread, every SGEFA there
// also factors a copy of its matrix with SGEFADense and compares every entry, pivot and INFO
// bit for bit, and every SGESL with known extents also solves a copy of B without them and
// compares every element. nullptr ends the check.
struct FactorizationCheck {
  int64_t factorizations = 0;
  int64_t mismatches = 0;
  int64_t solves = 0;
  int64_t solveMismatches = 0;
};
void checkFactorizations(FactorizationCheck* check);
// The check set in this thread, or nullptr.
FactorizationCheck* activeFactorizationCheck();

int32_t ISAMAX(int32_t N, const float* SX, int32_t INCX);
void SAXPY(int32_t N, float SA, const float* SX, int32_t INCX, float* SY, int32_t INCY);
float SDOT(int32_t N, const float* SX, int32_t INCX, const float* SY, int32_t INCY);
void SSCAL(int32_t N, float SA, float* SX, int32_t INCX);
float SNRM2(int32_t N, const float* SX, int32_t INCX);
// SNRM2 of a vector of N elements that are zeros but for SX(1..NZ), in their order: the same
// float result as SNRM2 over the whole vector when no element is NaN.
float SNRM2Nonzeros(int32_t N, int32_t NZ, const float* SX);

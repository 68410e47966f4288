#pragma once
// LINPACK LU factorisation and solution (dense and banded) and the level-1 BLAS kernels, in
// single precision. Arrays are passed by their first element and stored column by column;
// indices that a caller sees (IPVT, INFO, ISAMAX) are 1-based.
#include <cstdint>

// SGEFA skips the rows where elimination changes nothing (zeros at the bottom of the columns)
// and gives the bits of SGEFADense, the plain LINPACK loops, zero signs included.
void SGEFA(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO);
void SGEFADense(float* A, int32_t LDA, int32_t N, int32_t* IPVT, int32_t& INFO);
void SGESL(const float* A, int32_t LDA, int32_t N, const int32_t* IPVT, float* B, int32_t JOB);
void SGBFA(float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, int32_t* IPVT, int32_t& INFO);
void SGBSL(const float* ABD, int32_t LDA, int32_t N, int32_t ML, int32_t MU, const int32_t* IPVT,
           float* B, int32_t JOB);

// A check of SGEFA against SGEFADense: while a check is set in a thread, every SGEFA there
// also factors a copy of its matrix with SGEFADense and compares every entry, pivot and INFO
// bit for bit. nullptr ends the check.
struct FactorizationCheck {
  int64_t factorizations = 0;
  int64_t mismatches = 0;
};
void checkFactorizations(FactorizationCheck* check);

int32_t ISAMAX(int32_t N, const float* SX, int32_t INCX);
void SAXPY(int32_t N, float SA, const float* SX, int32_t INCX, float* SY, int32_t INCY);
float SDOT(int32_t N, const float* SX, int32_t INCX, const float* SY, int32_t INCY);
void SSCAL(int32_t N, float SA, float* SX, int32_t INCX);
float SNRM2(int32_t N, const float* SX, int32_t INCX);
// SNRM2 of a vector of N elements that are zeros but for SX(1..NZ), in their order: the same
// float result as SNRM2 over the whole vector when no element is NaN.
float SNRM2Nonzeros(int32_t N, int32_t NZ, const float* SX);

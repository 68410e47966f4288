#pragma once
// The simple entry of the stiff ODE integrator: integrates dY/dT = F(T, Y) from T to TOUT.
// Every argument is passed by reference; arrays by their first element. The state of an
// integration lives in the caller's WORK, IWORK and OdeCaller; every user function receives
// the caller's USERDATA pointer, so that integrations in several threads share nothing.
#include <cstdint>

#include "numerics/linpack.h"
#include "numerics/machine.h"

using OdeRhs = void (*)(int32_t& N, float& T, float* Y, float* YDOT, void* USERDATA);
using OdeRootFunction = float (*)(int32_t& N, float& T, float* Y, int32_t& IROOT, void* USERDATA);

// FROWS(N, T, Y, NROW, ROWS, YDOT): F(I) into YDOT(I) for the NROW rows I = ROWS(1..NROW) only,
// each row by exactly the operations F makes for it; the other entries of YDOT are untouched.
using OdeRhsRows = void (*)(int32_t& N, float& T, float* Y, int32_t NROW, const int32_t* ROWS, float* YDOT,
                            void* USERDATA);

// Which rows of F read which components of Y, and the rows' own evaluation. The rows I whose
// F(I) reads Y(J) are ROWS(START(J)) .. ROWS(START(J + 1) - 1), ascending; START has N + 1
// entries, all indices are 1-based. With it the finite-difference Jacobian evaluates, for each
// perturbed component, only the rows that read it.
struct OdeRhsStructure {
  OdeRhsRows FROWS = nullptr;
  const int32_t* START = nullptr;
  const int32_t* ROWS = nullptr;
};

// What the step routine keeps from one step to the next. IER is set when the iteration matrix
// (or the matrix of the implicit form at a start) is singular; it stays set until a new
// matrix is formed, so that the retried attempt re-forms the matrix. extents tells where the
// factors of the dense iteration matrix may be non-zero, for its solutions.
struct StepControlSaved {
  bool IER = false;
  FactorExtents extents;
};

// The caller's side of an integration: the pointer handed to every user function, the
// message service, the step routine's saved state (kept between calls that continue an
// integration, like WORK and IWORK) and, optionally, the structure of the right-hand side.
struct OdeCaller {
  void* userData = nullptr;
  NumericalMessages& messages;
  StepControlSaved saved{};
  const OdeRhsStructure* structure = nullptr;
};

// The state returned after a fatal message (illegal input, a step size gone to zero, a step
// retried about 50 times, a singular implicit matrix): the integration was abandoned.
inline constexpr int32_t kOdeFatalState = 12;

void QDIFF(int32_t& N, float& T, float* Y, OdeRhs F, float& TOUT, int32_t& MSTATE, int32_t& NROOT,
           float& EPS, float& EWT, int32_t& MINT, float* WORK, int32_t& LENW, int32_t* IWORK,
           int32_t& LENIW, OdeRootFunction G, OdeCaller& caller);

#pragma once
// The full-option stiff ODE integrator EQDIF3 and the routines under it: one step with its
// error, step-size, order and method control (SDSTP), rescaling (SDSCL), prediction (SDPSC),
// interpolation (SDNTP), start and restart (SDNTL), one corrector iteration (SDCOR), the
// Jacobian and iteration matrix (SDPST), the method coefficients (SDCST) and the root finder
// (SDZRO). Variable-order, variable-step Nordsieck forms of the Adams (orders 1..12) and BDF
// (orders 1..5) families with automatic switching between them.
//
// Every argument is passed by reference and arrays by their first element; matrices are
// stored column by column and indices keep their 1-based meaning (YH(I,J) is
// YH[(I-1) + (J-1)*N]). The state of an integration lives in the caller's WORK and IWORK.
#include <cmath>
#include <cstdint>

#include "numerics/qdiff.h"

// JACOBN(N, T, Y, DFDY, MATDIM, ML, MU): the Jacobian dF/dY into DFDY (MITER 1 dense,
// MITER 4 banded).
using OdeJacobian = void (*)(int32_t& N, float& T, float* Y, float* DFDY, int32_t& MATDIM, int32_t& ML,
                             int32_t& MU, void* USERDATA);
// FA(N, T, Y, A, MATDIM, ML, MU, NDE): the matrix A of the implicit form A*dY/dT = F.
using OdeMassMatrix = void (*)(int32_t& N, float& T, float* Y, float* A, int32_t& MATDIM, int32_t& ML,
                               int32_t& MU, int32_t& NDE, void* USERDATA);
// USERS(Y, YH, YWT, SAVE1, SAVE2, T, H, EL, IMPL, N, NDE, IFLAG): the user's own linear
// solver (MITER 3); IFLAG 0 at a start, 1 to prepare its matrix, 2 to solve; -1 back for a
// singular matrix.
using OdeUserSolver = void (*)(float* Y, float* YH, float* YWT, float* SAVE1, float* SAVE2, float& T,
                               float& H, float& EL, int32_t& IMPL, int32_t& N, int32_t& NDE,
                               int32_t& IFLAG, void* USERDATA);

// Fortran's SIGN(A, B): |A| with the sign bit of B, so B = -0 gives -|A| (as compilers with
// signed zeros evaluate it). Zero populations often carry a negative zero in the history
// array, and the sign of the Jacobian increment follows it.
inline float fortranSign(float A, float B) { return std::copysign(A, B); }

// The full-option entry. NSTATE 1 starts an integration; on return it holds the state code
// (1 nothing done, 2 success, 3 step budget spent, 4 EPS raised, 5 root found, 6..10 a user
// function set N to 0, kOdeFatalState after a fatal message: illegal input or a fatal step
// failure). The user functions receive caller.userData; messages go to caller.messages.
void EQDIF3(int32_t& N, float& T, float* Y, OdeRhs F, int32_t& NSTATE, float& TOUT, int32_t& NTASK,
            int32_t& NROOT, float& EPS, float* EWT, int32_t& IERROR, int32_t& MINT, int32_t& MITER,
            int32_t& IMPL, int32_t& ML, int32_t& MU, int32_t& MXORD, float& HMAX, float* WORK,
            int32_t& LENW, int32_t* IWORK, int32_t& LENIW, OdeJacobian JACOBN, OdeMassMatrix FA,
            int32_t& NDE, int32_t& MXSTEP, OdeRootFunction G, OdeUserSolver USERS, OdeCaller& caller);

// One integration step. JSTATE 1 step taken, 2 step size zero, 3 more than 50 attempts,
// 4 singular implicit matrix at a start, 6..10 a user function set N to 0. SAVED is the
// caller's state kept between steps; USERDATA goes to every user function; FSTRUCT, the
// structure of F or null, goes to SDPST.
void SDSTP(float& EPS, OdeRhs F, OdeMassMatrix FA, float& HMAX, int32_t& IMPL, OdeJacobian JACOBN,
           int32_t& MATDIM, int32_t& MAXORD, int32_t& MINT, int32_t& MITER, int32_t& ML, int32_t& MU,
           int32_t& N, int32_t& NDE, float* YWT, float& UROUND, OdeUserSolver USERS, float& AVGH,
           float& AVGORD, float& H, float& HUSED, int32_t& JTASK, int32_t& MNTOLD, int32_t& MTROLD,
           int32_t& NFE, int32_t& NJE, int32_t& NQUSED, int32_t& NSTEP, float& T, float* Y, float* YH,
           float* A, bool& CONVRG, float* DFDY, float* EL, float* FAC, float& HOLD, int32_t* IPVT,
           int32_t& JSTATE, int32_t& NQ, int32_t& NWAIT, float& RC, float& RMAX, float* SAVE1,
           float* SAVE2, float* TQ, float& TREND, int32_t& ISWFLG, int32_t& MTRSV, int32_t& MXRDSV,
           StepControlSaved& SAVED, void* USERDATA, const OdeRhsStructure* FSTRUCT);

// Rescales YH to the step H*RH; RH is first limited by RMAX and HMAX.
void SDSCL(float& HMAX, int32_t& N, int32_t& NQ, float& RMAX, float& H, float& RC, float& RH, float* YH);

// Predicts YH one step ahead (KSGN = +1) or takes the prediction back (KSGN = -1).
void SDPSC(int32_t KSGN, int32_t& N, int32_t& NQ, float* YH);

// Y = the K-th derivative of the interpolating polynomial at TOUT (K = 0: the solution).
void SDNTP(float& H, int32_t K, int32_t& N, int32_t& NQ, float& T, float& TOUT, float* YH, float* Y);

// Start (JTASK 0), restart at order 1 (JTASK 2), or a change of step size, method or
// iteration made from outside (JTASK -1).
void SDNTL(float& EPS, OdeRhs F, OdeMassMatrix FA, float& HMAX, float& HOLD, int32_t& IMPL, int32_t& JTASK,
           int32_t& MATDIM, int32_t& MAXORD, int32_t& MINT, int32_t& MITER, int32_t& ML, int32_t& MU,
           int32_t& N, int32_t& NDE, float* SAVE1, float& T, float& UROUND, OdeUserSolver USERS, float* Y,
           float* YWT, float& H, int32_t& MNTOLD, int32_t& MTROLD, int32_t& NFE, float& RC, float* YH,
           float* A, bool& CONVRG, float* EL, float* FAC, bool& IER, int32_t* IPVT, int32_t& NQ,
           int32_t& NWAIT, float& RH, float& RMAX, float* SAVE2, float* TQ, float& TREND, int32_t& ISWFLG,
           int32_t& JSTATE, void* USERDATA);

// One corrector iteration: the correction SAVE1 is updated, D is the RMS norm of its
// weighted change. The dense solution uses the EXTENTS of the factors (or null).
void SDCOR(float* DFDY, float* EL, OdeMassMatrix FA, float& H, int32_t& IMPL, int32_t* IPVT,
           int32_t& MATDIM, int32_t& MITER, int32_t& ML, int32_t& MU, int32_t& N, int32_t& NDE, int32_t& NQ,
           float& T, OdeUserSolver USERS, float* Y, float* YH, float* YWT, bool& EVALFA, float* SAVE1,
           float* SAVE2, float* A, float& D, int32_t& JSTATE, void* USERDATA,
           const FactorExtents* EXTENTS);

// Forms the iteration matrix I - H*EL(1,NQ)*J (or A - H*EL(1,NQ)*J) and factors it; SAVE2
// holds F(T, Y). With the structure FSTRUCT (or null) the dense finite differences of MITER 2
// evaluate only the rows of F that read the perturbed component, with the same results.
// EXTENTS (or null) receives where the dense factors may be non-zero.
void SDPST(float* EL, OdeRhs F, OdeMassMatrix FA, float& H, int32_t& IMPL, OdeJacobian JACOBN,
           int32_t& MATDIM, int32_t& MITER, int32_t& ML, int32_t& MU, int32_t& N, int32_t& NDE, int32_t& NQ,
           float* SAVE2, float& T, OdeUserSolver USERS, float* Y, float* YH, float* YWT, float& UROUND,
           int32_t& NFE, int32_t& NJE, float* A, float* DFDY, float* FAC, bool& IER, int32_t* IPVT,
           float* SAVE1, int32_t& ISWFLG, float& BND, int32_t& JSTATE, void* USERDATA,
           const OdeRhsStructure* FSTRUCT, FactorExtents* EXTENTS);

// The corrector coefficients EL(13,12) and error constants TQ(3,12) of method MINT for the
// orders 1..MAXORD, and with ISWFLG = 3 the stiffness ratios in EL(3..6,1).
void SDCST(int32_t& MAXORD, int32_t& MINT, int32_t& ISWFLG, float* EL, float* TQ);

// Locates a root of root function IROOT between B and C (values FB, FC of opposite sign)
// from the interpolating polynomial; B returns the root.
void SDZRO(float& AE, OdeRootFunction F, float& H, int32_t& N, int32_t& NQ, int32_t& IROOT, float& RE,
           float& T, float* YH, float& UROUND, float& B, float& C, float& FB, float& FC, float* Y,
           void* USERDATA);

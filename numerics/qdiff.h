#pragma once
// The simple entry of the stiff ODE integrator: integrates dY/dT = F(T, Y) from T to TOUT.
// Every argument is passed by reference; arrays by their first element. The whole state of
// an integration lives in the caller's WORK and IWORK.
#include <cstdint>

using OdeRhs = void (*)(int32_t& N, float& T, float* Y, float* YDOT);
using OdeRootFunction = float (*)(int32_t& N, float& T, float* Y, int32_t& IROOT);

void QDIFF(int32_t& N, float& T, float* Y, OdeRhs F, float& TOUT, int32_t& MSTATE, int32_t& NROOT,
           float& EPS, float& EWT, int32_t& MINT, float* WORK, int32_t& LENW, int32_t* IWORK,
           int32_t& LENIW, OdeRootFunction G);

#include <algorithm>

#include "numerics/eqdif3.h"

// Corrector coefficients EL(1..J+1, J) and error constants TQ(1..3, J) of the Nordsieck
// forms, for the orders J = 1..MAXORD of the Adams (MINT 1) or BDF (MINT 2) family. With
// automatic switching (ISWFLG 3) EL(I+1,1), I = 2..min(MAXORD,5), receives the ratio of the
// BDF to the Adams error constant of order I, used by the stiffness test.
void SDCST(int32_t& MAXORD, int32_t& MINT, int32_t& ISWFLG, float* EL, float* TQ) {
  auto el = [EL](int32_t I, int32_t J) -> float& { return EL[(I - 1) + (J - 1) * 13]; };
  auto tq = [TQ](int32_t I, int32_t J) -> float& { return TQ[(I - 1) + (J - 1) * 3]; };
  float FACTRL[12];
  float GAMMA[14];
  auto factrl = [&FACTRL](int32_t I) -> float& { return FACTRL[I - 1]; };
  auto gamma = [&GAMMA](int32_t I) -> float& { return GAMMA[I - 1]; };
  // GAMMA(I+1) for I = 1..LAST: the coefficients of the Adams error constants.
  auto adamsGammas = [&gamma](int32_t LAST) {
    gamma(1) = 1.0f;
    for (int32_t I = 1; I <= LAST; ++I) {
      float SUM = 0.0f;
      for (int32_t J = 1; J <= I; ++J) SUM = SUM - gamma(J) / static_cast<float>(I - J + 2);
      gamma(I + 1) = SUM;
    }
  };

  factrl(1) = 1.0f;
  for (int32_t I = 2; I <= MAXORD; ++I) factrl(I) = static_cast<float>(I) * factrl(I - 1);
  if (MINT == 1) {
    adamsGammas(MAXORD + 1);
    el(1, 1) = 1.0f;
    el(2, 1) = 1.0f;
    el(2, 2) = 1.0f;
    el(3, 2) = 1.0f;
    for (int32_t J = 3; J <= MAXORD; ++J) {
      el(2, J) = factrl(J - 1);
      for (int32_t I = 3; I <= J; ++I) el(I, J) = static_cast<float>(J - 1) * el(I, J - 1) + el(I - 1, J - 1);
      el(J + 1, J) = 1.0f;
    }
    for (int32_t J = 2; J <= MAXORD; ++J) {
      el(1, J) = el(1, J - 1) + gamma(J);
      el(2, J) = 1.0f;
      for (int32_t I = 3; I <= J + 1; ++I) el(I, J) = el(I, J) / (static_cast<float>(I - 1) * factrl(J - 1));
    }
    for (int32_t J = 1; J <= MAXORD; ++J) {
      tq(1, J) = -1.0f / (factrl(J) * gamma(J));
      tq(2, J) = -1.0f / gamma(J + 1);
      tq(3, J) = -1.0f / gamma(J + 2);
    }
  } else if (MINT == 2) {
    el(1, 1) = 1.0f;
    el(2, 1) = 1.0f;
    for (int32_t J = 2; J <= MAXORD; ++J) {
      el(1, J) = factrl(J);
      for (int32_t I = 2; I <= J; ++I) el(I, J) = static_cast<float>(J) * el(I, J - 1) + el(I - 1, J - 1);
      el(J + 1, J) = 1.0f;
    }
    float SUM = 1.0f;
    for (int32_t J = 2; J <= MAXORD; ++J) {
      SUM = SUM + 1.0f / static_cast<float>(J);
      for (int32_t I = 1; I <= J + 1; ++I) el(I, J) = el(I, J) / (factrl(J) * SUM);
    }
    for (int32_t J = 1; J <= MAXORD; ++J) {
      if (J > 1) tq(1, J) = 1.0f / factrl(J - 1);
      tq(2, J) = static_cast<float>(J + 1) / el(1, J);
      tq(3, J) = static_cast<float>(J + 2) / el(1, J);
    }
  }
  if (ISWFLG == 3) {
    const int32_t MXRD = std::min(MAXORD, 5);
    if (MINT == 2) adamsGammas(MXRD);
    float SUM = 1.0f;
    for (int32_t I = 2; I <= MXRD; ++I) {
      SUM = SUM + 1.0f / static_cast<float>(I);
      el(1 + I, 1) = -(static_cast<float>(I + 1) * SUM * gamma(I + 1));
    }
  }
}

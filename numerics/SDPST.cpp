#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "numerics/eqdif3.h"
#include "numerics/linpack.h"

namespace {
constexpr float FACMAX = 0.5f;  // largest relative increment of a finite difference

// The bounds of the finite-difference increment adaptation, from the unit roundoff.
struct IncrementBounds {
  float BR, BL, BU, BP, FACMIN;
};
IncrementBounds incrementBounds(float UROUND) {
  return {std::pow(UROUND, 0.875f), std::pow(UROUND, 0.75f), std::pow(UROUND, 0.25f), std::pow(UROUND, -0.15f),
          std::pow(UROUND, 0.78f)};
}

// The increment for column K: FAC(K) times the size of Y(K), raised a hundredfold at a time
// while it is zero, signed like the solution's slope (SLOPE), and rounded to the increment
// that Y(K) + DY actually represents.
float columnIncrement(float& FACK, float YWTK, float YK, float SLOPE) {
  const float YS = std::max(std::fabs(YWTK), std::fabs(YK));
  float DY = FACK * YS;
  while (DY == 0.0f && FACK < FACMAX) {
    FACK = std::min(100.0f * FACK, FACMAX);
    DY = FACK * YS;
  }
  if (DY == 0.0f) DY = YS;
  DY = fortranSign(DY, SLOPE);
  return (YK + DY) - YK;
}

// Adapts the relative increment from the largest change DIFF of F, at IMAX, that the
// perturbation caused: smaller when the change is large, larger when it is lost in roundoff.
void adaptIncrement(float& FACJ, const float* SAVE1, const float* SAVE2, int32_t IMAX, float DIFF,
                    const IncrementBounds& b) {
  const float S2 = std::fabs(SAVE2[IMAX - 1]);
  const float S1 = std::fabs(SAVE1[IMAX - 1]);
  if (std::min(S2, S1) > 0.0f) {
    const float SCALE = std::max(S2, S1);
    if (DIFF > b.BU * SCALE) {
      FACJ = std::max(b.FACMIN, FACJ * 0.1f);
    } else if (b.BR * SCALE <= DIFF && DIFF <= b.BL * SCALE) {
      FACJ = std::min(FACJ * 10.0f, FACMAX);
    } else if (DIFF < b.BR * SCALE) {
      FACJ = std::min(b.BP * FACJ, FACMAX);
    }
  }
}

// The difference quotients with the structure of F (OdeRhsStructure): for column J only the
// rows that read Y(J) are evaluated. SAVE1 starts as a copy of SAVE2 = F(Y), and the rows of
// the previous column are reset before the next, so SAVE1 always holds, row for row, what a
// full evaluation of F at the perturbed Y gives: a row that does not read Y(J) gives F(Y).
// The published loops over SAVE1 then give the published values; the search for the largest
// change may skip the other rows, whose |SAVE2(I) - SAVE1(I)| is +0 (or NaN) and never passes
// "> DIFF". With F(Y) and every FACTOR finite, the entries outside the structure are zeros,
// which leave SNRM2's pass unchanged unless a NaN is summed: the norm then runs over the
// structure only.
class StructuredColumns {
 public:
  StructuredColumns(const OdeRhsStructure& structure, int32_t N, float* SAVE1, const float* SAVE2)
      : S_(structure), SAVE1_(SAVE1), SAVE2_(SAVE2) {
    zerosOutside_ = true;
    for (int32_t I = 0; I < N; ++I) {
      SAVE1[I] = SAVE2[I];
      zerosOutside_ = zerosOutside_ && std::isfinite(SAVE2[I]);
    }
  }

  // The rows I that read Y(J), ascending.
  std::span<const int32_t> readers(int32_t J) const {
    return {S_.ROWS + (S_.START[J - 1] - 1), S_.ROWS + (S_.START[J] - 1)};
  }

  // F at Y, perturbed in component J, into SAVE1.
  void evaluate(int32_t J, int32_t& N, float& T, float* Y, void* USERDATA) {
    if (previous_ != 0) {
      for (const int32_t I : readers(previous_)) SAVE1_[I - 1] = SAVE2_[I - 1];
    }
    const std::span<const int32_t> rows = readers(J);
    S_.FROWS(N, T, Y, static_cast<int32_t>(rows.size()), rows.data(), SAVE1_, USERDATA);
    previous_ = J;
  }

  void noteFactor(float FACTOR) { zerosOutside_ = zerosOutside_ && std::isfinite(FACTOR); }

  // SNRM2 of the N by N matrix DFDY, as the published routine takes it (N*N elements from
  // the first).
  float norm(int32_t N, const float* DFDY, int32_t MATDIM) const {
    if (zerosOutside_ && MATDIM == N) {
      std::vector<float> entries;
      entries.reserve(static_cast<size_t>(S_.START[N] - 1));
      for (int32_t J = 1; J <= N; ++J) {
        for (const int32_t I : readers(J)) entries.push_back(DFDY[(I - 1) + (J - 1) * MATDIM]);
      }
      // A NaN among them makes the result NaN; without one it is the whole matrix's norm.
      const float structural = SNRM2Nonzeros(N * N, static_cast<int32_t>(entries.size()), entries.data());
      if (!std::isnan(structural)) return structural;
    }
    return SNRM2(N * N, DFDY, 1);
  }

 private:
  const OdeRhsStructure& S_;
  float* SAVE1_;
  const float* SAVE2_;
  int32_t previous_ = 0;  // the column whose rows SAVE1 holds perturbed
  bool zerosOutside_;
};
}  // namespace

// Evaluates the Jacobian (from JACOBN or by finite differences), forms the iteration matrix
// A - H*EL(1,NQ)*dF/dY (A = I for the explicit form) and factors it. IER is set when the
// matrix is singular. With automatic switching BND receives the Euclidean norm of the
// Jacobian, a bound for the stiffness test. SAVE2 holds F(T, Y) on entry; with FSTRUCT the
// dense finite differences evaluate only the rows that read the perturbed component.
void SDPST(float* EL, OdeRhs F, OdeMassMatrix FA, float& H, int32_t& IMPL, OdeJacobian JACOBN,
           int32_t& MATDIM, int32_t& MITER, int32_t& ML, int32_t& MU, int32_t& N, int32_t& NDE, int32_t& NQ,
           float* SAVE2, float& T, OdeUserSolver USERS, float* Y, float* YH, float* YWT, float& UROUND,
           int32_t& NFE, int32_t& NJE, float* A, float* DFDY, float* FAC, bool& IER, int32_t* IPVT,
           float* SAVE1, int32_t& ISWFLG, float& BND, int32_t& JSTATE, void* USERDATA,
           const OdeRhsStructure* FSTRUCT, FactorExtents* EXTENTS) {
  auto dfdy = [DFDY, &MATDIM](int32_t I, int32_t J) -> float& { return DFDY[(I - 1) + (J - 1) * MATDIM]; };
  auto a = [A, &MATDIM](int32_t I, int32_t J) -> float& { return A[(I - 1) + (J - 1) * MATDIM]; };
  const int32_t LDYH = N;  // the leading dimension of YH, kept if a user function sets N to 0
  auto yh = [YH, LDYH](int32_t I, int32_t J) -> float { return YH[(I - 1) + (J - 1) * LDYH]; };
  const float EL1 = EL[(NQ - 1) * 13];
  NJE = NJE + 1;
  IER = false;
  int32_t INFO = 0;
  if (MITER == 1 || MITER == 2) {
    if (MITER == 1) {
      JACOBN(N, T, Y, DFDY, MATDIM, ML, MU, USERDATA);
      if (N == 0) {
        JSTATE = 8;
        return;
      }
      if (ISWFLG == 3) BND = SNRM2(N * N, DFDY, 1);
      const float FACTOR = -EL1 * H;
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = 1; I <= N; ++I) dfdy(I, J) = FACTOR * dfdy(I, J);
      }
    } else {
      const IncrementBounds bounds = incrementBounds(UROUND);
      std::optional<StructuredColumns> structured;
      if (FSTRUCT != nullptr) structured.emplace(*FSTRUCT, N, SAVE1, SAVE2);
      for (int32_t J = 1; J <= N; ++J) {
        const float DY = columnIncrement(FAC[J - 1], YWT[J - 1], Y[J - 1], NQ == 1 ? SAVE2[J - 1] : yh(J, 3));
        const float YJ = Y[J - 1];
        Y[J - 1] = Y[J - 1] + DY;
        if (structured) {
          structured->evaluate(J, N, T, Y, USERDATA);
        } else {
          F(N, T, Y, SAVE1, USERDATA);
        }
        if (N == 0) {
          JSTATE = 6;
          return;
        }
        Y[J - 1] = YJ;
        const float FACTOR = -EL1 * H / DY;
        for (int32_t I = 1; I <= N; ++I) dfdy(I, J) = (SAVE1[I - 1] - SAVE2[I - 1]) * FACTOR;
        float DIFF = std::fabs(SAVE2[0] - SAVE1[0]);
        int32_t IMAX = 1;
        auto compare = [&](int32_t I) {
          if (std::fabs(SAVE2[I - 1] - SAVE1[I - 1]) > DIFF) {
            IMAX = I;
            DIFF = std::fabs(SAVE2[I - 1] - SAVE1[I - 1]);
          }
        };
        if (structured) {
          structured->noteFactor(FACTOR);
          for (const int32_t I : structured->readers(J)) {
            if (I >= 2) compare(I);
          }
        } else {
          for (int32_t I = 2; I <= N; ++I) compare(I);
        }
        adaptIncrement(FAC[J - 1], SAVE1, SAVE2, IMAX, DIFF, bounds);
      }
      if (ISWFLG == 3) BND = (structured ? structured->norm(N, DFDY, MATDIM) : SNRM2(N * N, DFDY, 1)) / (-EL1 * H);
      NFE = NFE + N;
    }
    if (IMPL == 0) {
      for (int32_t I = 1; I <= N; ++I) dfdy(I, I) = dfdy(I, I) + 1.0f;
    } else if (IMPL == 1) {
      FA(N, T, Y, A, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return;
      }
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = 1; I <= N; ++I) dfdy(I, J) = dfdy(I, J) + a(I, J);
      }
    } else if (IMPL == 2) {
      FA(N, T, Y, A, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return;
      }
      for (int32_t I = 1; I <= NDE; ++I) dfdy(I, I) = dfdy(I, I) + A[I - 1];
    }
    SGEFA(DFDY, MATDIM, N, IPVT, INFO, EXTENTS);
    if (INFO != 0) IER = true;
  } else if (MITER == 4 || MITER == 5) {
    const int32_t MW = ML + MU + 1;
    // Rows of column J inside the band storage.
    auto bandFirst = [&](int32_t J) { return std::max(ML + 1, MW + 1 - J); };
    auto bandLast = [&](int32_t J) { return std::min(MW + N - J, MW + ML); };
    if (MITER == 4) {
      JACOBN(N, T, Y, DFDY + ML, MATDIM, ML, MU, USERDATA);
      if (N == 0) {
        JSTATE = 8;
        return;
      }
      const float FACTOR = -EL1 * H;
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = bandFirst(J); I <= bandLast(J); ++I) dfdy(I, J) = FACTOR * dfdy(I, J);
      }
    } else {
      const IncrementBounds bounds = incrementBounds(UROUND);
      const int32_t J2 = std::min(MW, N);
      // Columns J, J+MW, J+2*MW, ... do not share a row of the band: one F evaluation
      // perturbs them all. Row MW keeps the unperturbed Y(K) meanwhile.
      for (int32_t J = 1; J <= J2; ++J) {
        for (int32_t K = J; K <= N; K += MW) {
          const float DY = columnIncrement(FAC[K - 1], YWT[K - 1], Y[K - 1], NQ == 1 ? SAVE2[K - 1] : yh(K, 3));
          dfdy(MW, K) = Y[K - 1];
          Y[K - 1] = Y[K - 1] + DY;
        }
        F(N, T, Y, SAVE1, USERDATA);
        if (N == 0) {
          JSTATE = 6;
          return;
        }
        for (int32_t K = J; K <= N; K += MW) {
          const float DY = Y[K - 1] - dfdy(MW, K);
          Y[K - 1] = dfdy(MW, K);
          const float FACTOR = -EL1 * H / DY;
          for (int32_t I = bandFirst(K); I <= bandLast(K); ++I) {
            dfdy(I, K) = FACTOR * (SAVE1[I + K - MW - 1] - SAVE2[I + K - MW - 1]);
          }
          int32_t IMAX = std::max(1, K - MU);
          float DIFF = std::fabs(SAVE2[IMAX - 1] - SAVE1[IMAX - 1]);
          for (int32_t I = std::max(1, K - MU) + 1; I <= std::min(K + ML, N); ++I) {
            if (std::fabs(SAVE2[I - 1] - SAVE1[I - 1]) > DIFF) {
              IMAX = I;
              DIFF = std::fabs(SAVE2[I - 1] - SAVE1[I - 1]);
            }
          }
          adaptIncrement(FAC[K - 1], SAVE1, SAVE2, IMAX, DIFF, bounds);
        }
      }
      NFE = NFE + J2;
    }
    if (ISWFLG == 3) {
      float DFDYMX = 0.0f;
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = bandFirst(J); I <= bandLast(J); ++I) DFDYMX = std::max(DFDYMX, std::fabs(dfdy(I, J)));
      }
      BND = 0.0f;
      if (DFDYMX != 0.0f) {
        for (int32_t J = 1; J <= N; ++J) {
          for (int32_t I = bandFirst(J); I <= bandLast(J); ++I) {
            const float R = dfdy(I, J) / DFDYMX;
            BND = BND + R * R;
          }
        }
        BND = DFDYMX * std::sqrt(BND) / (-EL1 * H);
      }
    }
    if (IMPL == 0) {
      for (int32_t J = 1; J <= N; ++J) dfdy(MW, J) = dfdy(MW, J) + 1.0f;
    } else if (IMPL == 1) {
      FA(N, T, Y, A + ML, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return;
      }
      for (int32_t J = 1; J <= N; ++J) {
        for (int32_t I = bandFirst(J); I <= bandLast(J); ++I) dfdy(I, J) = dfdy(I, J) + a(I, J);
      }
    } else if (IMPL == 2) {
      FA(N, T, Y, A, MATDIM, ML, MU, NDE, USERDATA);
      if (N == 0) {
        JSTATE = 9;
        return;
      }
      for (int32_t J = 1; J <= NDE; ++J) dfdy(MW, J) = dfdy(MW, J) + A[J - 1];
    }
    SGBFA(DFDY, MATDIM, N, ML, MU, IPVT, INFO);
    if (INFO != 0) IER = true;
  } else if (MITER == 3) {
    int32_t IFLAG = 1;
    USERS(Y, YH + N, YWT, SAVE1, SAVE2, T, H, EL[(NQ - 1) * 13], IMPL, N, NDE, IFLAG, USERDATA);
    if (IFLAG == -1) {
      IER = true;
      return;
    }
    if (N == 0) {
      JSTATE = 10;
      return;
    }
  }
}

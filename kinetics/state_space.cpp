#include "kinetics/state_space.h"

#include <algorithm>

namespace {

constexpr int32_t configCode(int32_t n1s, int32_t n2s, int32_t n2p) { return 100 * n2p + 10 * n2s + n1s; }

// The 63 codes in position order: n2p outermost, then n2s, then n1s. Code of table entry j
// (1-based) is the code of position j.
constexpr std::array<int32_t, kConfigurations> kConfigTable = [] {
  std::array<int32_t, kConfigurations> table{};
  int32_t j = 0;
  for (int32_t n2p = 0; n2p <= 6; ++n2p)
    for (int32_t n2s = 0; n2s <= 2; ++n2s)
      for (int32_t n1s = 0; n1s <= 2; ++n1s) table[j++] = configCode(n1s, n2s, n2p);
  return table;
}();

// The three n = 3 distributions of a vector, each indexed by the number of electrons.
struct Shell3View {
  const float* P3s;
  const float* P3p;
  const float* P3d;
};

Shell3View shell3(const PopulationVector& Y) {
  return {&Y[kFirst3s - 1], &Y[kFirst3p - 1], &Y[kFirst3d - 1]};
}

// Effective K-shell yield of an ion with x further n = 2 electrons beside the one that fills
// the vacancy; with eight n = 2 electrons (x = 7) it equals omegaK.
float effectiveYield(float omegaK, int32_t x) {
  return 1.0f / (1.0f + (1.0f - omegaK) * static_cast<float>(x) / (7.0f * omegaK));
}

// Adds the weight w of one n = 1,2 configuration to the electron-number distribution P12
// (1-based: P12(i) for i - 1 electrons) after its K vacancies have relaxed.
void addRelaxedConfiguration(int32_t n1s, int32_t n2s, int32_t n2p, float w, float omegaK,
                             std::array<float, 20>& P12Array) {
  float* P12 = P12Array.data() - 1;
  const int32_t L = n2s + n2p;
  const int32_t idx = n1s + n2s + n2p + 1;
  const bool yields = omegaK > 0.0f;
  if (n1s == 2 || L < 2) {
    P12[idx] += w;
    return;
  }
  if (n1s == 1 || L < 4) {
    // One vacancy to fill: radiatively (count kept) or by one Auger electron. Without a yield an
    // ion with one 1s electron always emits, one with an empty 1s never does.
    const float r = yields ? effectiveYield(omegaK, L - 1) : (n1s == 1 ? 0.0f : 1.0f);
    P12[idx] += w * r;
    P12[idx - 1] += w * (1.0f - r);
    return;
  }
  // Two K vacancies and at least four n = 2 electrons: none, one or two Auger electrons.
  float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
  if (yields) {
    r1 = effectiveYield(omegaK, L - 1);
    r2 = effectiveYield(omegaK, L - 2);
    r3 = effectiveYield(omegaK, L - 3);
  }
  P12[idx] += w * r1 * r2;
  P12[idx - 1] += w * (r1 * (1.0f - r2) + (1.0f - r1) * r3);
  P12[idx - 2] += w * (1.0f - r1) * (1.0f - r3);
}

}  // namespace

// Direct arithmetic instead of a table search: the position order is the table order.
// A code that is not one of the 63 has no position: 0.
int32_t configPosition(int32_t code) {
  if (code < 0) return 0;
  const int32_t n2p = code / 100;
  const int32_t n2s = (code - 100 * n2p) / 10;
  const int32_t n1s = code - 100 * n2p - 10 * n2s;
  if (n2p > 6 || n2s > 2 || n1s > 2) return 0;
  return 1 + n1s + 3 * n2s + 9 * n2p;
}

int32_t configN2p(int32_t position) { return kConfigTable[position - 1] / 100; }

int32_t configN2s(int32_t position, int32_t n2p) {
  return (kConfigTable[position - 1] - 100 * n2p) / 10;
}

int32_t configN1s(int32_t position, int32_t n2p, int32_t n2s) {
  return kConfigTable[position - 1] - 100 * n2p - 10 * n2s;
}

// Fills 1s, 2s, 2p, 3s, 3p, 3d in that order. An electron count outside 0..28 has no
// configuration: the vector is left as it came (cleared).
void initPopulations(PopulationVector& Y, int32_t Ne) {
  if (Ne < 0 || Ne > 28) return;
  const int32_t n1s = std::min(Ne, 2);
  const int32_t n2s = std::clamp(Ne - 2, 0, 2);
  const int32_t n2p = std::clamp(Ne - 4, 0, 6);
  const int32_t n3s = std::clamp(Ne - 10, 0, 2);
  const int32_t n3p = std::clamp(Ne - 12, 0, 6);
  const int32_t n3d = std::clamp(Ne - 18, 0, 10);
  Y[configPosition(configCode(n1s, n2s, n2p)) - 1] = 1.0f;
  Y[kFirst3s + n3s - 1] = 1.0f;
  Y[kFirst3p + n3p - 1] = 1.0f;
  Y[kFirst3d + n3d - 1] = 1.0f;
}

void computeMeanPopulations(const PopulationVector& Y, MeanPopulations& mean) {
  float y1s = 0.0f, y2s = 0.0f, y2p = 0.0f;
  for (int32_t k = 1; k <= kConfigurations; ++k) {
    const int32_t n2p = configN2p(k);
    const int32_t n2s = configN2s(k, n2p);
    const int32_t n1s = configN1s(k, n2p, n2s);
    const float w = Y[k - 1];
    y1s += static_cast<float>(n1s) * w;
    y2s += static_cast<float>(n2s) * w;
    y2p += static_cast<float>(n2p) * w;
  }
  const Shell3View n3 = shell3(Y);
  const float y3s = n3.P3s[1] + 2.0f * n3.P3s[2];
  float y3p = 0.0f;
  for (int32_t j = 1; j <= 6; ++j) y3p += static_cast<float>(j) * n3.P3p[j];
  float y3d = 0.0f;
  for (int32_t j = 1; j <= 10; ++j) y3d += static_cast<float>(j) * n3.P3d[j];

  float pairs3 = 0.0f;
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 6; ++j)
      for (int32_t l = 0; l <= 10; ++l) {
        const int32_t m = i + j + l;
        pairs3 += n3.P3s[i] * n3.P3p[j] * n3.P3d[l] * static_cast<float>(m) *
                  static_cast<float>(m - 1);
      }

  mean.y1s = y1s;
  mean.y2s = y2s;
  mean.y2p = y2p;
  mean.y3s = y3s;
  mean.y3p = y3p;
  mean.y3d = y3d;
  mean.y2 = y2s + y2p;
  mean.y3 = y3s + y3p + y3d;
  mean.pairs3 = pairs3;
}

void computeChargeFractions(const PopulationVector& Y, float ZP, float omegaK, ChargeFractions& out) {
  out.F.fill(0.0f);
  out.P12.fill(0.0f);
  out.P3.fill(0.0f);
  float* F = out.F.data() - 1;  // F(j) for j - 1 electrons
  float* P3 = out.P3.data() - 1;
  const float* P12 = out.P12.data() - 1;

  // Number of n = 3 electrons over the product of the three independent distributions.
  const Shell3View n3 = shell3(Y);
  for (int32_t i = 0; i <= 2; ++i)
    for (int32_t j = 0; j <= 6; ++j)
      for (int32_t l = 0; l <= 10; ++l) P3[i + j + l + 1] += n3.P3s[i] * n3.P3p[j] * n3.P3d[l];

  // Number of n = 1,2 electrons after the K vacancies have relaxed.
  for (int32_t k = 1; k <= kConfigurations; ++k) {
    const int32_t n2p = configN2p(k);
    const int32_t n2s = configN2s(k, n2p);
    const int32_t n1s = configN1s(k, n2p, n2s);
    addRelaxedConfiguration(n1s, n2s, n2p, Y[k - 1], omegaK, out.P12);
  }

  // L-shell relaxation: every pair of n = 3 electrons emits one electron while the ten n = 1,2
  // places have vacancies, so i - 1 and m - 1 electrons end with min((m - 1)/2, 11 - i) fewer.
  for (int32_t i = 1; i <= 11; ++i)
    for (int32_t m = 1; m <= 19; ++m) {
      const int32_t h = (m - 1) / 2;
      const int32_t finalIndex = 12 - i - h >= 1 ? i + m / 2 : 2 * i + m - 12;
      F[finalIndex] += P12[i] * P3[m];
    }

  float QmOut = 0.0f;
  for (int32_t j = 1; j <= 29; ++j) {
    F[j] = 100.0f * F[j];
    QmOut += (ZP - static_cast<float>(j - 1)) * F[j] / 100.0f;
  }
  out.QmOut = QmOut;

  constexpr int32_t namedPositions[kNamedTotal] = {1, 2, 4, 10, 3, 5, 11, 6, 12};
  float tot = 0.0f;
  for (int32_t c = 0; c < kNamedTotal; ++c) {
    out.named[c] = 100.0f * Y[namedPositions[c] - 1];
    tot += out.named[c];
  }
  out.named[kNamedTotal] = tot;
}

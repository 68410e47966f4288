/*
 * Supplies the K and L fluorescence yields from which decayRates derives Auger rates, through the
 * factor 1/yield − 1. Both tables are indexed by atomic number, so lookupYields must run before
 * decayRates reads the two fields. The L yields are zero up to Z = 11; for occupations of the same
 * element decayRates divides by omegaL only from Z = 12, where neutralOccupations first gives two
 * n = 3 electrons.
 */
#include <array>

#include "kinetics/rate_constants.h"

namespace {

// K-shell fluorescence yields of the elements Z = 1..92 (entry Z - 1).
constexpr std::array<float, kHeaviestTabulatedElement> kYieldK = {
    0.0f, 0.0f, 0.001f, 0.0012f, 0.0017f, 0.0028f, 0.0052f, 0.0083f,
    0.013f, 0.018f, 0.023f, 0.03f, 0.039f, 0.05f, 0.063f, 0.078f,
    0.097f, 0.118f, 0.14f, 0.163f, 0.188f, 0.214f, 0.243f, 0.275f,
    0.308f, 0.34f, 0.373f, 0.406f, 0.44f, 0.474f, 0.507f, 0.535f,
    0.562f, 0.589f, 0.618f, 0.643f, 0.667f, 0.69f, 0.71f, 0.73f,
    0.747f, 0.765f, 0.78f, 0.794f, 0.808f, 0.82f, 0.831f, 0.843f,
    0.853f, 0.862f, 0.87f, 0.877f, 0.884f, 0.891f, 0.897f, 0.902f,
    0.907f, 0.912f, 0.917f, 0.921f, 0.925f, 0.929f, 0.932f, 0.935f,
    0.938f, 0.941f, 0.944f, 0.947f, 0.949f, 0.951f, 0.953f, 0.955f,
    0.957f, 0.958f, 0.959f, 0.961f, 0.962f, 0.963f, 0.964f, 0.965f,
    0.966f, 0.967f, 0.968f, 0.968f, 0.969f, 0.969f, 0.97f, 0.97f,
    0.971f, 0.971f, 0.972f, 0.972f,
};

// L-shell fluorescence yields of the elements Z = 1..92 (entry Z - 1).
constexpr std::array<float, kHeaviestTabulatedElement> kYieldL = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0012f, 0.00075f, 0.00038f, 0.00031f, 0.00026f,
    0.00024f, 0.00022f, 0.00027f, 0.00033f, 0.00084f, 0.0015f, 0.0026f, 0.0037f,
    0.005f, 0.0063f, 0.0077f, 0.0093f, 0.011f, 0.012f, 0.013f, 0.015f,
    0.016f, 0.018f, 0.02f, 0.022f, 0.024f, 0.026f, 0.028f, 0.031f,
    0.034f, 0.037f, 0.04f, 0.043f, 0.046f, 0.049f, 0.052f, 0.056f,
    0.06f, 0.064f, 0.069f, 0.074f, 0.079f, 0.085f, 0.091f, 0.097f,
    0.104f, 0.111f, 0.118f, 0.125f, 0.132f, 0.139f, 0.147f, 0.155f,
    0.164f, 0.174f, 0.182f, 0.192f, 0.201f, 0.21f, 0.22f, 0.231f,
    0.243f, 0.255f, 0.268f, 0.281f, 0.294f, 0.306f, 0.32f, 0.333f,
    0.347f, 0.36f, 0.373f, 0.386f, 0.399f, 0.411f, 0.424f, 0.437f,
    0.45f, 0.463f, 0.476f, 0.489f,
};

}  // namespace

void lookupYields(float ZP, RateConstants& rates) {
  // Compared as a float first: INT(ZP) of a value far outside the tables is not representable.
  if (!(ZP >= 1.0f && ZP < static_cast<float>(kHeaviestTabulatedElement + 1))) {
    // The negated range test also brings NaN here, since every comparison with NaN is false.
    rates.omegaK = 0.0f;
    rates.omegaL = 0.0f;
    return;
  }
  // The cast truncates instead of rounding: ZP = 26.7 gives IZP = 26 and element 25, so omegaK =
  // 0.34 and omegaL = 0.0063. ZP = 92.9 still reads the last entry.
  const auto IZP = static_cast<int32_t>(ZP);
  rates.omegaK = kYieldK[IZP - 1];
  rates.omegaL = kYieldL[IZP - 1];
}

#pragma once
// The population vector of the projectile's configuration probabilities and what is derived
// from it. Positions are 1-based in meaning: position k is element [k - 1].
#include <array>
#include <cstdint>

inline constexpr int32_t kEquations = 84;

// 1..63: joint occupation (n1s, n2s, n2p) at position 1 + n1s + 3·n2s + 9·n2p;
// 64..66: 3s holding 0..2 electrons; 67..73: 3p 0..6; 74..84: 3d 0..10.
using PopulationVector = std::array<float, kEquations>;

// Layout of the vector: the 63 configurations of the n = 1,2 block, then the position of the
// empty 3s, 3p and 3d subshell of each n = 3 block.
inline constexpr int32_t kConfigurations = 63;
inline constexpr int32_t kFirst3s = 64;
inline constexpr int32_t kFirst3p = 67;
inline constexpr int32_t kFirst3d = 74;

struct MeanPopulations {
  float y1s = 0.0f, y2s = 0.0f, y2p = 0.0f;
  float y3s = 0.0f, y3p = 0.0f, y3d = 0.0f;
  float y2 = 0.0f;      // y2s + y2p
  float y3 = 0.0f;      // y3s + y3p + y3d
  float pairs3 = 0.0f;  // mean number of ordered pairs of n = 3 electrons
};

// Named few-electron configurations, in the column order of the configuration file.
enum NamedConfiguration { kBare, k1s, k2s, k2p, k1s2, k1s2s, k1s2p, k1s22s, k1s22p, kNamedTotal };

struct ChargeFractions {
  std::array<float, 30> F{};      // F[j - 1]: percent of ions with j - 1 electrons after the target
  float QmOut = 0.0f;             // mean charge after the target
  std::array<float, 20> P12{};    // n = 1,2 electron number after K-shell relaxation
  std::array<float, 20> P3{};     // n = 3 electron number
  std::array<float, 10> named{};  // bare, 1s, 2s, 2p, 1s², 1s2s, 1s2p, 1s²2s, 1s²2p, tot (percent)
};

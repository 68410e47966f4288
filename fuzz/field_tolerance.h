#pragma once
// How far a real may move when it is written through a field and read back.
#include <algorithm>
#include <cmath>
#include <cstdint>

// Half a unit in the last place that an F, E or G field with d digits shows for `value`,
// widened by the float spacing at `back`, the value read back. Only the first 7 significant
// digits come from a real: F w.d shows the place max(-d, k - 7), E w.d and G w.d the place
// k - min(d, 7), where 10^(k-1) <= |v| < 10^k (k taken on the larger of the two values).
inline double fieldTolerance(char edit, int32_t d, float value, float back) {
  const double magnitude = std::fmax(std::fabs(static_cast<double>(value)), std::fabs(static_cast<double>(back)));
  const int k = magnitude == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  const int lastPlace = edit == 'F' ? std::max(-d, k - 7) : k - std::min(d, 7);
  const double spacing = static_cast<double>(std::nextafter(std::fabs(back), INFINITY) - std::fabs(back));
  return 0.5 * std::pow(10.0, lastPlace) * (1.0 + 1e-9) + spacing;
}

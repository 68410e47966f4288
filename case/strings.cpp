#include "case/strings.h"

#include <array>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// Room for the longest shortest-digit text of a double and for fixed texts of any magnitude
// the command line prints.
constexpr size_t kNumberRoom = 400;

template <typename Number, typename... Format>
std::string numberText(Number value, Format... format) {
  std::array<char, kNumberRoom> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string shortestText(float value) { return numberText(value); }

std::string shortestText(double value) { return numberText(value); }

std::string fixedText(double value, int decimals) {
  return numberText(value, std::chars_format::fixed, decimals);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<float> finiteFloat(double value) {
  if (!std::isfinite(value) || std::abs(value) > static_cast<double>(FLT_MAX)) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

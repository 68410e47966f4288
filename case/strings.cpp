#include "case/strings.h"

#include <algorithm>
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

std::string significantText(double value, int digits) {
  if (value == 0.0 || !std::isfinite(value)) {
    return fixedText(value, 0);
  }
  const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return fixedText(value, std::max(0, digits - 1 - leading));
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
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

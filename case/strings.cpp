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

std::string validUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (size_t i = 0; i < text.size();) {
    const unsigned lead = byte(i);
    // The length of the sequence the lead byte opens, and the range of its second byte, which
    // excludes overlong forms, surrogates and code points beyond U+10FFFF.
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    bool wellFormed = length > 0;
    for (size_t k = 1; wellFormed && k < length; ++k) {
      const unsigned next = byte(i + k);
      wellFormed = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    }
    if (wellFormed) {
      valid.append(text.substr(i, length));
      i += length;
    } else {
      valid += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return valid;
}

std::optional<float> finiteFloat(double value) {
  if (!std::isfinite(value) || std::abs(value) > static_cast<double>(FLT_MAX)) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

#pragma once
// The reference of the decimal conversion tests: the exact decimal expansion of a value, as the
// standard library prints it with enough digits that nothing is rounded, and the field texts
// made from it by rounding strings of digits. Slow and plain, so that it is evidently right.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace reference {

// |v| = 0.d1 d2 d3 ... x 10^exponent with d1 not zero; zero has no digits and exponent 0.
struct ExactDigits {
  bool negative = false;
  std::string digits;
  int32_t exponent = 0;
};

// A "%e" precision at which |v| is printed exactly: a binary fraction of b bits has b
// decimals, and the integer part of v = f x 2^e (0.5 <= f < 1) has at most 1 + e log10(2)
// digits.
inline int exactPrecision(double magnitude) {
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int fractionBits = std::max(0, 53 - binaryExponent - std::countr_zero(mantissa));
  const int integerDigits = binaryExponent > 0 ? 1 + (binaryExponent * 30103) / 100000 : 0;
  return integerDigits + fractionBits + 1;
}

inline ExactDigits exactDigits(double value) {
  ExactDigits result;
  result.negative = value < 0.0;
  if (value == 0.0) return result;
  const double magnitude = std::fabs(value);
  std::string buffer(static_cast<size_t>(exactPrecision(magnitude)) + 16, '\0');
  const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::scientific, exactPrecision(magnitude));
  const std::string_view text(buffer.data(), static_cast<size_t>(printed.ptr - buffer.data()));
  const size_t e = text.find('e');
  result.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  result.digits.erase(result.digits.find_last_not_of('0') + 1);
  result.exponent = std::atoi(buffer.c_str() + e + 1) + 1;
  return result;
}

// The digits of the integer nearest to 0.d1 d2 ... x 10^count, halves up, with only the first
// `significant` digits from the value; empty when that integer is zero.
inline std::string roundedDigits(const ExactDigits& value, int32_t count, int32_t significant) {
  if (value.digits.empty() || count < 0) return "";
  const auto kept = static_cast<size_t>(std::min(count, significant));
  std::string result = value.digits.substr(0, kept);
  result.append(kept - result.size(), '0');
  if (kept < value.digits.size() && value.digits[kept] >= '5') {
    size_t i = result.size();
    while (i > 0 && result[i - 1] == '9') result[--i] = '0';
    if (i == 0) {
      result.insert(result.begin(), '1');
    } else {
      ++result[i - 1];
    }
  }
  if (result.empty()) return "";
  result.append(static_cast<size_t>(count) - kept, '0');
  return result;
}

inline std::string fixedLayout(bool negative, const std::string& digits, int32_t decimals) {
  const auto d = static_cast<size_t>(decimals);
  std::string integerPart;
  std::string fraction;
  if (digits.size() > d) {
    integerPart = digits.substr(0, digits.size() - d);
    fraction = digits.substr(digits.size() - d);
  } else {
    fraction = std::string(d - digits.size(), '0') + digits;
  }
  if (integerPart.empty() && d == 0) integerPart = "0";
  return (negative ? "-" : "") + integerPart + "." + fraction;
}

inline std::string exponentPart(int32_t exponent) {
  const char sign = exponent < 0 ? '-' : '+';
  const std::string digits = std::to_string(std::abs(exponent));
  if (std::abs(exponent) > 99) return sign + std::string(3 - std::min<size_t>(digits.size(), 3), '0') + digits;
  return std::string("E") + sign + std::string(2 - digits.size(), '0') + digits;
}

inline std::string fitField(const std::string& text, int32_t width) {
  const auto w = static_cast<size_t>(std::max(width, 0));
  if (text.size() > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}

inline std::string fixedField(const ExactDigits& value, int32_t width, int32_t decimals, int32_t significant) {
  return fitField(fixedLayout(value.negative, roundedDigits(value, value.exponent + decimals, significant), decimals),
                  width);
}

inline std::string exponentText(const ExactDigits& value, int32_t digits, int32_t significant) {
  std::string mantissa = roundedDigits(value, digits, significant);
  int32_t exponent = value.exponent;
  if (mantissa.empty()) {
    mantissa.assign(static_cast<size_t>(digits), '0');
    exponent = 0;
  } else if (mantissa.size() > static_cast<size_t>(digits)) {
    mantissa.resize(static_cast<size_t>(digits));
    ++exponent;
  }
  return std::string(value.negative ? "-" : "") + "." + mantissa + exponentPart(exponent);
}

inline std::string exponentField(const ExactDigits& value, int32_t width, int32_t digits, int32_t significant) {
  return fitField(exponentText(value, digits, significant), width);
}

inline std::string generalField(const ExactDigits& value, int32_t width, int32_t digits, int32_t significant) {
  const int32_t exponent = value.digits.empty() ? 0 : value.exponent;
  if (exponent < 0 || exponent > digits) return fitField(exponentText(value, digits, significant), width);
  std::string rounded = roundedDigits(value, digits, significant);
  int32_t decimals = digits - exponent;
  if (rounded.size() > static_cast<size_t>(digits) && decimals > 0) {
    rounded.pop_back();
    --decimals;
  }
  const std::string text = fixedLayout(value.negative, rounded, decimals);
  if (static_cast<int32_t>(text.size()) > width - 4) return std::string(static_cast<size_t>(std::max(width, 0)), '*');
  return fitField(text, width - 4) + "    ";
}

// Free-form text of a finite number, before justification.
inline std::string freeNumberText(const ExactDigits& value, int32_t significant) {
  const int32_t decimals = significant - 1;
  if (!value.digits.empty() && value.exponent >= 1 && value.exponent <= 7) {
    return fixedLayout(value.negative, roundedDigits(value, value.exponent + decimals, significant), decimals);
  }
  std::string digits = roundedDigits(value, significant, significant);
  int32_t exponent = value.exponent;
  if (digits.empty()) {
    digits.assign(static_cast<size_t>(significant), '0');
    exponent = 1;
  } else if (digits.size() > static_cast<size_t>(significant)) {
    digits.resize(static_cast<size_t>(significant));
    ++exponent;
  }
  return (value.negative ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + exponentPart(exponent - 1);
}

inline std::string integerField(int64_t value, int32_t width, int32_t minDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int32_t>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return fitField((value < 0 ? "-" : "") + digits, width);
}

}  // namespace reference

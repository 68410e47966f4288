#include "text/text_numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// A "%e" precision (digits after the first) at which |v| is printed exactly: a binary
// fraction of b bits has b decimals, and the integer part of v = f x 2^e (0.5 <= f < 1)
// has at most 1 + e log10(2) digits.
int exactPrecision(double magnitude) {
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int fractionBits = std::max(0, 53 - binaryExponent - std::countr_zero(mantissa));
  const int integerDigits = binaryExponent > 0 ? 1 + (binaryExponent * 30103) / 100000 : 0;
  return integerDigits + fractionBits + 1;
}

// The decimal digits of the integer nearest to 0.d1 d2 ... x 10^count, halves rounded up,
// where only the first `significant` digits are taken from the value and further digit
// positions are zeros. Empty when that integer is zero.
std::string roundedDigits(const DecimalDigits& value, int32_t count, int32_t significant) {
  if (value.digits.empty() || count < 0) return "";
  const int32_t kept = std::min(count, significant);
  std::string result = value.digits.substr(0, static_cast<size_t>(kept));
  result.append(static_cast<size_t>(kept) - result.size(), '0');
  if (static_cast<size_t>(kept) < value.digits.size() && value.digits[static_cast<size_t>(kept)] >= '5') {
    size_t i = result.size();
    while (i > 0 && result[i - 1] == '9') result[--i] = '0';
    if (i == 0) {
      result.insert(result.begin(), '1');
    } else {
      ++result[i - 1];
    }
  }
  if (result.empty()) return "";
  result.append(static_cast<size_t>(count - kept), '0');
  return result;
}

// Sign, integer digits, point and decimals of round(|v| x 10^decimals) given as `digits`;
// no zero before the point unless the field would hold no digit at all.
std::string fixedLayout(bool negative, const std::string& digits, int32_t decimals) {
  const size_t d = static_cast<size_t>(decimals);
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

// "E+04" style, or "+104" without the letter when the exponent needs three digits.
std::string exponentPart(int32_t exponent) {
  const char sign = exponent < 0 ? '-' : '+';
  const int32_t magnitude = std::abs(exponent);
  std::string digits = std::to_string(magnitude);
  if (magnitude > 99) return sign + std::string(3 - std::min<size_t>(digits.size(), 3), '0') + digits;
  return std::string("E") + sign + std::string(2 - digits.size(), '0') + digits;
}

std::string freeNumberText(const DecimalDigits& value, int32_t significant) {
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

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0.0 ? "-Infinity" : "Infinity";
}

struct TextScan {
  std::string_view text;
  size_t pos = 0;
  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
  bool digit() const { return peek() >= '0' && peek() <= '9'; }
  bool sign() const { return peek() == '+' || peek() == '-'; }
};

// Whether a decimal number ("-12.5e7" as built by readRealText, no zero mantissa) lies below
// 1 in magnitude: the position of its first non-zero digit relative to the point, shifted
// by the exponent, tells it whatever the count of digits and zeros.
bool belowOne(const std::string& mantissa, int64_t exponent) {
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  const int64_t leading = first < point ? static_cast<int64_t>(point - first) : -static_cast<int64_t>(first - point - 1);
  return leading + exponent <= 0;
}

}  // namespace

DecimalDigits exactDigits(double value) {
  DecimalDigits result;
  result.negative = value < 0.0;
  if (value == 0.0 || !std::isfinite(value)) return result;
  // Scientific notation with this many digits prints the binary value exactly: nothing is rounded.
  const double magnitude = std::fabs(value);
  const int precision = exactPrecision(magnitude);
  std::string buffer(static_cast<size_t>(precision) + 16, '\0');
  const auto printed =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific, precision);
  const std::string_view text(buffer.data(), static_cast<size_t>(printed.ptr - buffer.data()));
  const size_t e = text.find('e');
  result.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  result.digits.erase(result.digits.find_last_not_of('0') + 1);
  result.exponent = std::atoi(buffer.c_str() + e + 1) + 1;
  return result;
}

std::string integerText(int64_t value, int32_t minDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int32_t>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  }
  return (value < 0 ? "-" : "") + digits;
}

std::string fixedText(const DecimalDigits& value, int32_t decimals, int32_t significant) {
  return fixedLayout(value.negative, roundedDigits(value, value.exponent + decimals, significant), decimals);
}

std::string exponentText(const DecimalDigits& value, int32_t digits, int32_t significant) {
  std::string mantissa = roundedDigits(value, digits, significant);
  int32_t exponent = value.exponent;
  if (mantissa.empty()) {
    mantissa.assign(static_cast<size_t>(digits), '0');
    exponent = 0;
  } else if (mantissa.size() > static_cast<size_t>(digits)) {
    mantissa.resize(static_cast<size_t>(digits));  // the carry made it 10^digits
    ++exponent;
  }
  return std::string(value.negative ? "-" : "") + "." + mantissa + exponentPart(exponent);
}

std::string generalField(const DecimalDigits& value, int32_t width, int32_t digits, int32_t significant) {
  // The form is chosen on the exponent of the stored value, before any rounding.
  const int32_t exponent = value.digits.empty() ? 0 : value.exponent;
  if (exponent < 0 || exponent > digits) return fitField(exponentText(value, digits, significant), width);
  std::string rounded = roundedDigits(value, digits, significant);
  int32_t decimals = digits - exponent;
  if (rounded.size() > static_cast<size_t>(digits) && decimals > 0) {
    // The rounding carried into a new leading digit: drop one decimal to keep d digits.
    rounded.pop_back();
    --decimals;
  }
  const std::string text = fixedLayout(value.negative, rounded, decimals);
  if (static_cast<int32_t>(text.size()) > width - 4) return std::string(static_cast<size_t>(std::max(width, 0)), '*');
  return fitField(text, width - 4) + "    ";
}

std::string fitField(const std::string& text, int32_t width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  if (text.size() > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}

std::string freeRealText(float value) {
  if (!std::isfinite(value)) return nonFiniteText(static_cast<double>(value));
  return freeNumberText(exactDigits(static_cast<double>(value)), kRealSignificant);
}

std::string freeDoubleText(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  return freeNumberText(exactDigits(value), kDoubleSignificant);
}

NumberRead readRealText(std::string_view text, int32_t impliedDecimals, bool bareSignExponent, float& value) {
  TextScan scan{text};
  std::string mantissa;
  if (scan.sign()) {
    if (scan.peek() == '-') mantissa += '-';
    ++scan.pos;
  }
  bool anyDigit = false;
  bool point = false;
  while (scan.digit() || (scan.peek() == '.' && !point)) {
    if (scan.peek() == '.') {
      point = true;
    } else {
      anyDigit = true;
    }
    mantissa += text[scan.pos++];
  }
  if (!anyDigit) return NumberRead::Malformed;
  // The exponent saturates far beyond any text's count of digits, so that a saturated
  // exponent still puts the value on the right side of the float range.
  constexpr int64_t kExponentLimit = 1000000000000;
  int64_t exponent = 0;
  const char letter = scan.peek();
  const bool lettered = letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd';
  if (lettered || (bareSignExponent && scan.sign())) {
    if (lettered) ++scan.pos;
    bool negativeExponent = false;
    if (scan.sign()) negativeExponent = text[scan.pos++] == '-';
    if (!scan.digit()) return NumberRead::Malformed;
    while (scan.digit()) {
      exponent = std::min(exponent * 10 + (text[scan.pos] - '0'), kExponentLimit);
      ++scan.pos;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (scan.pos != text.size()) return NumberRead::Malformed;
  if (!point) exponent -= impliedDecimals;
  // One correctly rounded conversion of the decimal text to the float.
  const std::string number = mantissa + 'e' + std::to_string(exponent);
  const char* end = number.data() + number.size();
  float parsed = 0.0f;
  const auto [stop, error] = std::from_chars(number.data(), end, parsed);
  if (error == std::errc::result_out_of_range) {
    if (!belowOne(mantissa, exponent)) return NumberRead::OutOfRange;
    parsed = mantissa[0] == '-' ? -0.0f : 0.0f;  // too small for a float: it reads as zero
  } else if (error != std::errc() || stop != end) {
    return NumberRead::Malformed;
  }
  value = parsed;
  return NumberRead::Read;
}

NumberRead readIntegerText(std::string_view text, int32_t& value) {
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text[0] == '-')) return NumberRead::Malformed;
  const char* end = text.data() + text.size();
  int32_t parsed = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  if (stop != end) return NumberRead::Malformed;
  if (error == std::errc::result_out_of_range) return NumberRead::OutOfRange;
  if (error != std::errc()) return NumberRead::Malformed;
  value = parsed;
  return NumberRead::Read;
}

#pragma once
// Decimal conversion of numbers for the text layer: the exact decimal digits of a value,
// rounding half up at the last kept digit, and the texts of the I, F, E and G fields and of
// free-form numbers; and the reverse, numbers read from fields and typed items.
// Private to the text layer.
#include <cstdint>
#include <string>
#include <string_view>

// Significant digits kept by a conversion; digit positions beyond are written as zeros.
inline constexpr int32_t kRealSignificant = 7;
inline constexpr int32_t kDoubleSignificant = 16;

// |v| = 0.d1 d2 d3 ... x 10^exponent with d1 not zero: the exact expansion of the stored
// binary value. Zero has no digits and exponent 0.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int32_t exponent = 0;
};
DecimalDigits exactDigits(double value);  // a float converts to double exactly

// The texts of the numeric fields, before justification in the field width.
std::string integerText(int64_t value, int32_t minDigits);
std::string fixedText(const DecimalDigits& value, int32_t decimals, int32_t significant);
std::string exponentText(const DecimalDigits& value, int32_t digits, int32_t significant);
// The complete w columns of a G field (F form plus 4 blanks, or E form).
std::string generalField(const DecimalDigits& value, int32_t width, int32_t digits, int32_t significant);

// Right-justifies a text in w columns, or w asterisks when it is longer.
std::string fitField(const std::string& text, int32_t width);

// Free-form number texts (not yet justified): F form with 6 (double: 15) decimals for
// 1 <= |v| < 1e7, otherwise one digit, the point, 6 (double: 15) digits and the exponent.
std::string freeRealText(float value);
std::string freeDoubleText(double value);

// How the reading of a whole text as a number ended.
enum class NumberRead {
  Read,        // the value was stored
  Malformed,   // the text is not such a number
  OutOfRange,  // a number beyond the float (or 32-bit integer) range
};

// A whole text read as a number: optional sign, digits with an optional point, optional
// exponent (E or D and a signed integer; with `bareSignExponent` also a sign right after
// the digits, as in "1.5+03"). Without a point the last `impliedDecimals` digits are
// decimals. A value too small for a float reads as zero.
NumberRead readRealText(std::string_view text, int32_t impliedDecimals, bool bareSignExponent, float& value);
// Optional sign and digits only.
NumberRead readIntegerText(std::string_view text, int32_t& value);

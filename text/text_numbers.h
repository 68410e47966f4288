#pragma once
// Decimal conversion of numbers for the text layer: the decimal digits of a value from integer
// arithmetic on its binary form, rounding half up at the last kept digit on the exact value,
// and the texts of the I, F, E and G fields and of free-form numbers, appended to a line under
// construction; and the reverse, numbers read from fields and typed items.
// Private to the text layer.
#include <cstdint>
#include <string>
#include <string_view>

// Significant digits kept by a conversion; digit positions beyond are written as zeros.
inline constexpr int32_t kRealSignificant = 7;
inline constexpr int32_t kDoubleSignificant = 16;

// A finite value as |v| = mantissa·2^binaryExponent (mantissa odd), with the decimal exponent
// of |v| = 0.d1 d2 d3 ... x 10^exponent, d1 not zero. Zero has mantissa 0 and exponent 0.
struct DecimalSource {
  bool negative = false;
  uint64_t mantissa = 0;
  int32_t binaryExponent = 0;
  int32_t exponent = 0;
};
DecimalSource decimalSource(double value);  // a float converts to double exactly

// The first `count` decimal digits of a non-zero value, cut off (not rounded): the integer
// floor(0.d1 d2 ... x 10^count), for 1 <= count <= 18.
uint64_t leadingDigits(const DecimalSource& value, int32_t count);

// The integer nearest to 0.d1 d2 ... x 10^count, halves rounded up, where only the first
// `significant` digits are taken from the value and further digit positions are zeros: the
// decimal digits of `leading` followed by `zeros` zeros. leading is 0 when that integer is 0.
struct RoundedDigits {
  uint64_t leading = 0;
  int32_t zeros = 0;
};
RoundedDigits roundedDigits(const DecimalSource& value, int32_t count, int32_t significant);

// The texts of the numeric fields, appended to `out` before justification in the field width.
void appendIntegerText(std::string& out, int64_t value, int32_t minDigits);
void appendFixedText(std::string& out, const DecimalSource& value, int32_t decimals, int32_t significant);
void appendExponentText(std::string& out, const DecimalSource& value, int32_t digits, int32_t significant);
// The complete w columns of a G field (F form plus 4 blanks, or E form).
void appendGeneralField(std::string& out, const DecimalSource& value, int32_t width, int32_t digits,
                        int32_t significant);

// Right-justifies the text from out[start] on in w columns, or makes it w asterisks when it
// is longer.
void fitField(std::string& out, size_t start, int32_t width);

// Free-form number texts (not yet justified): F form with 6 (double: 15) decimals for
// 1 <= |v| < 1e7, otherwise one digit, the point, 6 (double: 15) digits and the exponent.
void appendFreeRealText(std::string& out, float value);
void appendFreeDoubleText(std::string& out, double value);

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

#include "text/text_numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

__extension__ typedef unsigned __int128 Wide;

// 5^p for p <= 55 and 10^q for q <= 38, the largest powers below 2^128; 10^q for q <= 19 in
// 64 bits.
constexpr int32_t kMaxWidePower5 = 55;
constexpr int32_t kMaxWidePower10 = 38;
constexpr int32_t kMaxPower10 = 19;
template <typename Integer, size_t Count>
constexpr std::array<Integer, Count> powersOf(Integer base) {
  std::array<Integer, Count> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < Count; ++i) powers[i] = powers[i - 1] * base;
  return powers;
}
constexpr auto kWidePowers5 = powersOf<Wide, kMaxWidePower5 + 1>(5);
constexpr auto kWidePowers10 = powersOf<Wide, kMaxWidePower10 + 1>(10);
constexpr auto kPowers10 = powersOf<uint64_t, kMaxPower10 + 1>(10);

int32_t bitLength(uint64_t v) { return 64 - std::countl_zero(v); }
int32_t bitLength(Wide v) {
  const auto high = static_cast<uint64_t>(v >> 64);
  return high != 0 ? 64 + bitLength(high) : bitLength(static_cast<uint64_t>(v));
}

// A non-negative integer of 36 limbs of 32 bits, least significant first: the exact fallback
// of scaledFloor. Its largest intermediate, a double's mantissa shifted up to 2^1024, needs
// 32 limbs.
class WideInteger {
 public:
  explicit WideInteger(uint64_t value) {
    limbs_[0] = static_cast<uint32_t>(value);
    limbs_[1] = static_cast<uint32_t>(value >> 32);
  }

  void multiplyByPowerOf5(int32_t p) {
    constexpr uint32_t kFive13 = 1220703125;  // 5^13, the largest power of 5 in 32 bits
    for (; p >= 13; p -= 13) multiply(kFive13);
    multiply(static_cast<uint32_t>(kPowers10[static_cast<size_t>(p)] >> p));  // 5^p = 10^p / 2^p
  }
  void divideByPowerOf10(int32_t q) {
    constexpr uint32_t kTen9 = 1000000000;  // 10^9, the largest power of 10 in 32 bits
    for (; q >= 9; q -= 9) divide(kTen9);
    divide(static_cast<uint32_t>(kPowers10[static_cast<size_t>(q)]));
  }
  // Multiplies by 2^bits, or divides by 2^-bits and drops the remainder.
  void shift(int32_t bits) {
    if (bits >= 0) {
      shiftLeft(bits);
    } else {
      shiftRight(-bits);
    }
  }
  uint64_t low64() const { return limbs_[0] | static_cast<uint64_t>(limbs_[1]) << 32; }

 private:
  static constexpr size_t kLimbs = 36;

  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
  }
  void divide(uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = kLimbs; i-- > 0;) {
      const uint64_t part = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(part / divisor);
      rest = part % divisor;
    }
  }
  void shiftLeft(int32_t bits) {
    const auto limbs = static_cast<size_t>(bits / 32);
    const int32_t part = bits % 32;
    for (size_t i = kLimbs; i-- > 0;) {
      const uint64_t high = i >= limbs ? limbs_[i - limbs] : 0;
      const uint64_t low = i >= limbs + 1 ? limbs_[i - limbs - 1] : 0;
      limbs_[i] = static_cast<uint32_t>((high << 32 | low) >> (32 - part));
    }
  }
  void shiftRight(int32_t bits) {
    const auto limbs = static_cast<size_t>(bits / 32);
    const int32_t part = bits % 32;
    for (size_t i = 0; i < kLimbs; ++i) {
      const uint64_t low = i + limbs < kLimbs ? limbs_[i + limbs] : 0;
      const uint64_t high = i + limbs + 1 < kLimbs ? limbs_[i + limbs + 1] : 0;
      limbs_[i] = static_cast<uint32_t>((high << 32 | low) >> part);
    }
  }

  std::array<uint32_t, kLimbs> limbs_{};
};

// floor(m·2^e·10^p) for a result below 2^64. The common case fits 128-bit integers: m·5^p
// shifted by e + p, or m·2^e divided by 10^-p; a product or shift beyond 128 bits (values
// near the ends of the double range) takes the wide integers.
uint64_t scaledFloor(uint64_t m, int32_t e, int32_t p) {
  if (p >= 0) {
    const int32_t shift = e + p;
    if (p <= kMaxWidePower5 && bitLength(m) + bitLength(kWidePowers5[static_cast<size_t>(p)]) <= 128) {
      const Wide product = static_cast<Wide>(m) * kWidePowers5[static_cast<size_t>(p)];
      if (shift >= 0) return static_cast<uint64_t>(product << shift);
      return shift > -128 ? static_cast<uint64_t>(product >> -shift) : 0;
    }
    WideInteger x(m);
    x.multiplyByPowerOf5(p);
    x.shift(shift);
    return x.low64();
  }
  const int32_t q = -p;
  if (e < 0) {
    // floor(floor(m/2^-e)/10^q) = floor(m/(2^-e·10^q)).
    const uint64_t whole = e > -64 ? m >> -e : 0;
    return q <= kMaxPower10 ? whole / kPowers10[static_cast<size_t>(q)] : 0;
  }
  if (bitLength(m) + e <= 128) {
    const Wide whole = static_cast<Wide>(m) << e;
    return q <= kMaxWidePower10 ? static_cast<uint64_t>(whole / kWidePowers10[static_cast<size_t>(q)]) : 0;
  }
  WideInteger x(m);
  x.shift(e);
  x.divideByPowerOf10(q);
  return x.low64();
}

// The digits of a RoundedDigits (possibly cut to fewer positions): `size` characters, those
// of `leading` and then zeros.
class DigitText {
 public:
  explicit DigitText(const RoundedDigits& digits) {
    if (digits.leading == 0) return;
    leadingCount_ = static_cast<int32_t>(std::to_chars(leading_.data(), leading_.data() + leading_.size(),
                                                       digits.leading).ptr - leading_.data());
    size_ = leadingCount_ + digits.zeros;
  }
  int32_t size() const { return size_; }
  void cut(int32_t size) { size_ = std::min(size_, size); }
  // Appends the characters [from, to).
  void append(std::string& out, int32_t from, int32_t to) const {
    const int32_t fromLeading = std::min(to, leadingCount_);
    if (from < fromLeading) out.append(leading_.data() + from, static_cast<size_t>(fromLeading - from));
    const int32_t zeros = to - std::max(from, leadingCount_);
    if (zeros > 0) out.append(static_cast<size_t>(zeros), '0');
  }

 private:
  std::array<char, 20> leading_{};
  int32_t leadingCount_ = 0;
  int32_t size_ = 0;
};

// The decimal digits of v, with zeros before them up to minDigits.
void appendPadded(std::string& out, uint64_t v, int32_t minDigits) {
  std::array<char, 20> digits{};
  const auto length = static_cast<int32_t>(std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr -
                                           digits.data());
  if (length < minDigits) out.append(static_cast<size_t>(minDigits - length), '0');
  out.append(digits.data(), static_cast<size_t>(length));
}

// Sign, integer digits, point and decimals of round(|v| x 10^decimals) given as `digits`;
// no zero before the point unless the field would hold no digit at all.
void appendFixedLayout(std::string& out, bool negative, const DigitText& digits, int32_t decimals) {
  const int32_t size = digits.size();
  if (negative) out += '-';
  if (size > decimals) {
    digits.append(out, 0, size - decimals);
  } else if (decimals == 0) {
    out += '0';
  }
  out += '.';
  if (size > decimals) {
    digits.append(out, size - decimals, size);
  } else {
    out.append(static_cast<size_t>(decimals - size), '0');
    digits.append(out, 0, size);
  }
}

// "E+04" style, or "+104" without the letter when the exponent needs three digits.
void appendExponentPart(std::string& out, int32_t exponent) {
  const char sign = exponent < 0 ? '-' : '+';
  const auto magnitude = static_cast<uint64_t>(std::abs(exponent));
  if (magnitude <= 99) out += 'E';
  out += sign;
  appendPadded(out, magnitude, magnitude > 99 ? 3 : 2);
}

void appendFreeNumberText(std::string& out, const DecimalSource& value, int32_t significant) {
  const int32_t decimals = significant - 1;
  if (value.mantissa != 0 && value.exponent >= 1 && value.exponent <= 7) {
    appendFixedLayout(out, value.negative,
                      DigitText(roundedDigits(value, value.exponent + decimals, significant)), decimals);
    return;
  }
  const RoundedDigits rounded = roundedDigits(value, significant, significant);
  if (value.negative) out += '-';
  if (rounded.leading == 0) {  // zero
    out += "0.";
    out.append(static_cast<size_t>(decimals), '0');
    appendExponentPart(out, 0);
    return;
  }
  DigitText digits(rounded);
  int32_t exponent = value.exponent;
  if (digits.size() > significant) {
    digits.cut(significant);  // the carry made it 10^significant
    ++exponent;
  }
  digits.append(out, 0, 1);
  out += '.';
  digits.append(out, 1, significant);
  appendExponentPart(out, exponent - 1);
}

void appendNonFiniteText(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else {
    out += value < 0.0 ? "-Infinity" : "Infinity";
  }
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

DecimalSource decimalSource(double value) {
  DecimalSource source;
  source.negative = value < 0.0;
  if (value == 0.0) return source;
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int32_t>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int32_t exponent = -1074;  // subnormal
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const int32_t trailingZeros = std::countr_zero(mantissa);
  source.mantissa = mantissa >> trailingZeros;
  source.binaryExponent = exponent + trailingZeros;
  // 2^(k-1) <= |v| < 2^k gives 10^(E-1) <= |v| < 10^E for E = floor((k-1)·log10 2) + 1 or one
  // more: one more when |v| >= 10^E. (x·78913) >> 18 is floor(x·log10 2) for |x| <= 1200.
  const int32_t k = source.binaryExponent + bitLength(source.mantissa);
  const int32_t estimate = (((k - 1) * 78913) >> 18) + 1;
  const bool atLeastPower = scaledFloor(source.mantissa, source.binaryExponent, -estimate) >= 1;
  source.exponent = estimate + (atLeastPower ? 1 : 0);
  return source;
}

uint64_t leadingDigits(const DecimalSource& value, int32_t count) {
  return scaledFloor(value.mantissa, value.binaryExponent, count - value.exponent);
}

RoundedDigits roundedDigits(const DecimalSource& value, int32_t count, int32_t significant) {
  if (value.mantissa == 0 || count < 0) return {};
  const int32_t kept = std::min(count, significant);
  // The kept digits and the first one after them, whose value decides the rounding.
  const uint64_t digits = leadingDigits(value, kept + 1);
  const uint64_t leading = digits / 10 + (digits % 10 >= 5 ? 1 : 0);
  if (leading == 0) return {};
  return {leading, count - kept};
}

void appendIntegerText(std::string& out, int64_t value, int32_t minDigits) {
  if (value < 0) out += '-';
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  appendPadded(out, magnitude, minDigits);
}

void appendFixedText(std::string& out, const DecimalSource& value, int32_t decimals, int32_t significant) {
  appendFixedLayout(out, value.negative, DigitText(roundedDigits(value, value.exponent + decimals, significant)),
                    decimals);
}

void appendExponentText(std::string& out, const DecimalSource& value, int32_t digits, int32_t significant) {
  const RoundedDigits rounded = roundedDigits(value, digits, significant);
  if (value.negative) out += '-';
  out += '.';
  if (rounded.leading == 0) {  // zero
    out.append(static_cast<size_t>(digits), '0');
    appendExponentPart(out, 0);
    return;
  }
  DigitText mantissa(rounded);
  int32_t exponent = value.exponent;
  if (mantissa.size() > digits) {
    mantissa.cut(digits);  // the carry made it 10^digits
    ++exponent;
  }
  mantissa.append(out, 0, digits);
  appendExponentPart(out, exponent);
}

void appendGeneralField(std::string& out, const DecimalSource& value, int32_t width, int32_t digits,
                        int32_t significant) {
  const size_t start = out.size();
  // The form is chosen on the exponent of the stored value, before any rounding.
  const int32_t exponent = value.mantissa == 0 ? 0 : value.exponent;
  if (exponent < 0 || exponent > digits) {
    appendExponentText(out, value, digits, significant);
    fitField(out, start, width);
    return;
  }
  DigitText rounded(roundedDigits(value, digits, significant));
  int32_t decimals = digits - exponent;
  if (rounded.size() > digits && decimals > 0) {
    // The rounding carried into a new leading digit: drop one decimal to keep d digits.
    rounded.cut(rounded.size() - 1);
    --decimals;
  }
  appendFixedLayout(out, value.negative, rounded, decimals);
  if (static_cast<int64_t>(out.size() - start) > width - 4) {
    out.resize(start);
    out.append(static_cast<size_t>(std::max(width, 0)), '*');
    return;
  }
  fitField(out, start, width - 4);
  out.append(4, ' ');
}

void fitField(std::string& out, size_t start, int32_t width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t length = out.size() - start;
  if (length > w) {
    out.resize(start);
    out.append(w, '*');
  } else if (length < w) {
    out.insert(start, w - length, ' ');
  }
}

void appendFreeRealText(std::string& out, float value) {
  if (!std::isfinite(value)) {
    appendNonFiniteText(out, static_cast<double>(value));
    return;
  }
  appendFreeNumberText(out, decimalSource(static_cast<double>(value)), kRealSignificant);
}

void appendFreeDoubleText(std::string& out, double value) {
  if (!std::isfinite(value)) {
    appendNonFiniteText(out, value);
    return;
  }
  appendFreeNumberText(out, decimalSource(value), kDoubleSignificant);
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

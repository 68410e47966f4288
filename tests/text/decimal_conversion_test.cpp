// The decimal conversions against the exact decimal expansion of the stored value, on millions
// of random values of every binary exponent: the digits themselves, every field form of the
// line formats (I, F, E, G with many widths and digit counts) and free-form output.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/text/decimal_reference.h"
#include "text/text_format.h"
#include "text/text_numbers.h"

namespace {

// The sanitizers make every conversion many times slower: they check a tenth of the values.
#if defined(__SANITIZE_ADDRESS__)
constexpr int32_t kValueScale = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int32_t kValueScale = 10;
#else
constexpr int32_t kValueScale = 1;
#endif
#else
constexpr int32_t kValueScale = 1;
#endif

// A finite value of uniformly random bits, so that every binary exponent comes up alike. Half
// of them keep only a random number of leading mantissa bits: such short binary fractions end
// in an exact 5 at some decimal, the tie that rounding takes upwards.
template <typename Real, typename Bits>
Real randomValue(std::mt19937_64& random) {
  constexpr int kMantissaBits = std::numeric_limits<Real>::digits - 1;
  while (true) {
    auto bits = static_cast<Bits>(random());
    if (random() % 2 == 0) bits &= ~((Bits{1} << (random() % kMantissaBits)) - 1);
    const Real value = std::bit_cast<Real>(bits);
    if (std::isfinite(value)) return value;
  }
}

// The first `count` exact digits as an integer (zeros past the end of the expansion).
uint64_t referencePrefix(const reference::ExactDigits& exact, int32_t count) {
  uint64_t prefix = 0;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    prefix = prefix * 10 + (at < exact.digits.size() ? static_cast<uint64_t>(exact.digits[at] - '0') : 0);
  }
  return prefix;
}

// Reports the first few values whose conversion differs, not millions of them; the text that
// names a value is made only for those.
class Mismatches {
 public:
  template <typename Result, typename Describe>
  void check(const Result& ours, const Result& exact, Describe describe) {
    if (ours == exact || ++count_ > 5) return;
    ADD_FAILURE() << describe() << ": wrote \"" << ours << "\", exact \"" << exact << "\"";
  }
  int32_t count() const { return count_; }

 private:
  int32_t count_ = 0;
};

std::string hexBits(float v) { return std::to_string(std::bit_cast<uint32_t>(v)) + "f"; }
std::string hexBits(double v) { return std::to_string(std::bit_cast<uint64_t>(v)); }

template <typename Real, typename Bits>
void checkDigits(int32_t values, uint64_t seed) {
  std::mt19937_64 random(seed);
  Mismatches mismatches;
  for (int32_t n = 0; n < values; ++n) {
    const auto v = static_cast<double>(randomValue<Real, Bits>(random));
    const reference::ExactDigits exact = reference::exactDigits(v);
    const DecimalSource source = decimalSource(v);
    const auto what = [v](const char* part) { return "value bits " + hexBits(static_cast<Real>(v)) + part; };
    mismatches.check(source.exponent, exact.exponent, [&] { return what(" exponent"); });
    mismatches.check(source.negative, exact.negative, [&] { return what(" sign"); });
    if (v == 0.0) continue;
    for (int32_t count = 1; count <= 18; ++count) {
      mismatches.check(leadingDigits(source, count), referencePrefix(exact, count),
                       [&] { return what(" digits ") + std::to_string(count); });
    }
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(DecimalConversion, LeadingDigitsOfFloatsAreTheExactOnes) {
  checkDigits<float, uint32_t>(2000000 / kValueScale, 1);
}

TEST(DecimalConversion, LeadingDigitsOfDoublesAreTheExactOnes) {
  checkDigits<double, uint64_t>(50000 / kValueScale, 2);
}

enum class Form { Fixed, Exponent, General };
struct FieldForm {
  const char* format;
  Form form;
  int32_t width;
  int32_t digits;
};

std::string referenceField(const FieldForm& f, const reference::ExactDigits& exact, int32_t significant) {
  switch (f.form) {
    case Form::Fixed:
      return reference::fixedField(exact, f.width, f.digits, significant);
    case Form::Exponent:
      return reference::exponentField(exact, f.width, f.digits, significant);
    default:
      return reference::generalField(exact, f.width, f.digits, significant);
  }
}

// The forms of the programs' formats, and wider, narrower and longer ones: fields that
// overflow into asterisks, hold every integer digit of the largest values, or the decimals of
// small ones.
const std::vector<FieldForm> kRealForms = {
    {"(F9.2)", Form::Fixed, 9, 2},          {"(F9.5)", Form::Fixed, 9, 5},
    {"(F8.4)", Form::Fixed, 8, 4},          {"(F6.2)", Form::Fixed, 6, 2},
    {"(F4.0)", Form::Fixed, 4, 0},          {"(F12.9)", Form::Fixed, 12, 9},
    {"(F45.0)", Form::Fixed, 45, 0},        {"(F60.50)", Form::Fixed, 60, 50},
    {"(E10.3)", Form::Exponent, 10, 3},     {"(E9.3)", Form::Exponent, 9, 3},
    {"(E14.9)", Form::Exponent, 14, 9},     {"(E8.1)", Form::Exponent, 8, 1},
    {"(E7.3)", Form::Exponent, 7, 3},       {"(G10.3)", Form::General, 10, 3},
    {"(G11.4)", Form::General, 11, 4},      {"(G10.5)", Form::General, 10, 5},
    {"(G9.1)", Form::General, 9, 1},        {"(G16.8)", Form::General, 16, 8},
    {"(G6.3)", Form::General, 6, 3},
};
const std::vector<FieldForm> kDoubleForms = {
    {"(F25.15)", Form::Fixed, 25, 15},   {"(F330.2)", Form::Fixed, 330, 2},
    {"(F40.30)", Form::Fixed, 40, 30},   {"(E24.16)", Form::Exponent, 24, 16},
    {"(E12.3)", Form::Exponent, 12, 3},  {"(G25.16)", Form::General, 25, 16},
    {"(G22.10)", Form::General, 22, 10},
};

template <typename Real, typename Bits>
void checkFields(const std::vector<FieldForm>& forms, int32_t significant, int32_t values, uint64_t seed) {
  std::mt19937_64 random(seed);
  Mismatches mismatches;
  FormattedText text;
  for (int32_t n = 0; n < values; ++n) {
    const Real v = randomValue<Real, Bits>(random);
    const FieldValue value(v);
    const reference::ExactDigits exact = reference::exactDigits(static_cast<double>(v));
    for (const FieldForm& form : forms) {
      formatInto(form.format, std::span<const FieldValue>(&value, 1), "", text);
      mismatches.check(std::string(text.line(0)), referenceField(form, exact, significant),
                       [&] { return std::string(form.format) + " of value bits " + hexBits(v); });
    }
    freeFormInto(std::span<const FieldValue>(&value, 1), "", text);
    const int32_t freeWidth = significant == kRealSignificant ? 15 : 24;
    mismatches.check(std::string(text.line(0)),
                     " " + reference::fitField(reference::freeNumberText(exact, significant), freeWidth),
                     [&] { return "free form of value bits " + hexBits(v); });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(DecimalConversion, FloatFieldsOfEveryFormAreRoundedFromTheExactDigits) {
  checkFields<float, uint32_t>(kRealForms, kRealSignificant, 200000 / kValueScale, 3);
}

TEST(DecimalConversion, DoubleFieldsOfEveryFormAreRoundedFromTheExactDigits) {
  checkFields<double, uint64_t>(kDoubleForms, kDoubleSignificant, 50000 / kValueScale, 4);
}

TEST(DecimalConversion, IntegerFieldsOfEveryWidth) {
  struct IntegerForm {
    const char* format;
    int32_t width;
    int32_t minDigits;
  };
  const IntegerForm forms[] = {{"(I2)", 2, -1}, {"(I6)", 6, -1}, {"(I11)", 11, -1}, {"(I4.3)", 4, 3},
                               {"(I12.10)", 12, 10}};
  std::mt19937_64 random(5);
  Mismatches mismatches;
  FormattedText text;
  for (int32_t n = 0; n < 200000 / kValueScale; ++n) {
    // Integers of every length: random bits shifted by a random count.
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(random()) >> (random() % 32));
    const FieldValue value(v);
    for (const IntegerForm& form : forms) {
      formatInto(form.format, std::span<const FieldValue>(&value, 1), "", text);
      mismatches.check(std::string(text.line(0)), reference::integerField(v, form.width, form.minDigits),
                       [&] { return std::string(form.format) + " of " + std::to_string(v); });
    }
    // An integer given to F, E or G is written as the float nearest to it.
    formatInto("(G12.5)", std::span<const FieldValue>(&value, 1), "", text);
    mismatches.check(std::string(text.line(0)),
                     reference::generalField(reference::exactDigits(static_cast<double>(static_cast<float>(v))), 12,
                                             5, kRealSignificant),
                     [&] { return "(G12.5) of " + std::to_string(v); });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

}  // namespace

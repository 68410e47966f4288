/*
 * Formats numbers for messages and names, and compares and cleans texts. The number functions all
 * end in one to_chars helper, so their output does not depend on the locale; significantText and
 * arealDensityText merely choose the decimals and the unit before calling it. The text functions
 * work on bytes, and the suggestion for a mistyped name rests on an edit distance that ignores
 * letter case.
 */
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

// Without format arguments to_chars writes the fewest digits that read back to the same value.
// result.ptr marks the end of the text, as to_chars writes no terminating zero.
template <typename Number, typename... Format>
std::string numberText(Number value, Format... format) {
  std::array<char, kNumberRoom> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
  return std::string(buffer.data(), result.ptr);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// char beyond ASCII may have.
char lowered(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The edit distance over the letter-case-blind characters, a swap of two neighbours counting as
// one edit as an insertion, a deletion or a substitution does (the optimal string alignment
// distance), by the table of the distances of every two prefixes.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = lowered(a[i - 1]) == lowered(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      // A swap builds on the distance two characters back in both texts: "enregy" is 1 away from
      // "energy", where two substitutions would make it 2. The tests for i and j above 1 keep the
      // indices from running below zero.
      if (i > 1 && j > 1 && lowered(a[i - 1]) == lowered(b[j - 2]) && lowered(a[i - 2]) == lowered(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

// The float overload matters: 0.1f prints as "0.1" here, but as "0.10000000149011612" once widened
// to double.
std::string shortestText(float value) { return numberText(value); }

std::string shortestText(double value) { return numberText(value); }

std::string fixedText(double value, int decimals) {
  return numberText(value, std::chars_format::fixed, decimals);
}

std::string significantText(double value, int digits) {
  // Zero and non-finite values have no usable logarithm, so they are printed before it is taken.
  if (value == 0.0 || !std::isfinite(value)) {
    return fixedText(value, 0);
  }
  const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // For 0.01234 and 3 digits, leading is -2, which gives 4 decimals and "0.0123". Digits before
  // the point are not cut: 1234.6 gets 0 decimals and becomes "1235".
  return fixedText(value, std::max(0, digits - 1 - leading));
}

// The unit follows the magnitude, so that 1500 reads "1.5 mg/cm²". A text of more than six
// characters is cut to four significant digits: 1234567 gives 1.234567 and then "1.235 g/cm²".
std::string arealDensityText(float microgramsPerCm2) {
  const double value = static_cast<double>(microgramsPerCm2);
  if (!std::isfinite(value)) return shortestText(microgramsPerCm2) + " µg/cm²";
  const double magnitude = std::fabs(value);
  const char* unit = magnitude >= 1.0e6 ? " g/cm²" : magnitude >= 1.0e3 ? " mg/cm²" : " µg/cm²";
  const double scaled = value / (magnitude >= 1.0e6 ? 1.0e6 : magnitude >= 1.0e3 ? 1.0e3 : 1.0);
  std::string text = magnitude >= 1.0e3 ? shortestText(scaled) : shortestText(microgramsPerCm2);
  if (text.size() > 6) {
    text = significantText(scaled, 4);
    // Zeros are removed only behind a decimal point, so "2.000" becomes "2" while a whole number
    // such as "1230" keeps its last zero.
    if (text.find('.') != std::string::npos) {
      text.erase(text.find_last_not_of('0') + 1);
      if (text.back() == '.') text.pop_back();
    }
  }
  return text + unit;
}

// Removes blanks and tabs at both ends, not line ends. The early return for a text of blanks keeps
// npos out of the length below.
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
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the end
  // of the text counts as malformed.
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
      // One byte is replaced by U+FFFD and reading resumes at the next, so that a valid character
      // after a broken one is kept. The bytes E2 82 at the end of a text give two replacements.
      valid += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return valid;
}

std::optional<float> finiteFloat(double value) {
  // The range is tested before the cast, as converting a double beyond the range of float is
  // undefined. Values too small for a float are let through and may become 0.
  if (!std::isfinite(value) || std::abs(value) > static_cast<double>(FLT_MAX)) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

std::optional<std::string> nearestName(std::string_view typed, const std::vector<std::string>& names) {
  // Up to 2 characters allow no edit, so just a difference in letter case is found; 3 to 5 allow
  // one edit, and 6 or more allow two.
  const size_t allowed = typed.size() < 3 ? 0 : std::clamp<size_t>(typed.size() / 3, 1, 2);
  std::optional<std::string> nearest;
  size_t nearestDistance = allowed + 1;
  for (const std::string& name : names) {
    const size_t distance = editDistance(typed, name);
    // The strict comparison gives the first of several equally near names, so the order of names
    // decides a tie.
    if (distance < nearestDistance) {
      nearest = name;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// The text is empty when no name is near and otherwise starts with a blank, so it can be appended
// to a message as it is.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names) {
  const std::optional<std::string> nearest = nearestName(typed, names);
  return nearest ? " (did you mean " + *nearest + "?)" : "";
}

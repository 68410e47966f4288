// The free-form number readers and the yes rule of console answers on any typed line,
// checked against the grammar: blanks and tabs before the value are skipped; a comma or a
// slash first leaves the variable unchanged; the value ends at a blank, tab, comma, slash or
// the end of the line; a real is an optional sign, digits with an optional point and an
// optional exponent (E or D and a signed integer); an integer is a sign and digits; yes is
// "y" or "Y" followed by a blank or nothing.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_format.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

size_t digitsFrom(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// Whether the whole item is a real of the grammar.
bool isRealItem(std::string_view s) {
  size_t i = isSign(s.empty() ? ' ' : s[0]) ? 1 : 0;
  const size_t integerEnd = digitsFrom(s, i);
  size_t end = integerEnd;
  bool anyDigit = integerEnd > i;
  if (end < s.size() && s[end] == '.') {
    const size_t fractionEnd = digitsFrom(s, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return false;
  if (end < s.size() && (s[end] == 'E' || s[end] == 'e' || s[end] == 'D' || s[end] == 'd')) {
    size_t exponent = end + 1;
    if (exponent < s.size() && isSign(s[exponent])) ++exponent;
    end = digitsFrom(s, exponent);
    if (end == exponent) return false;
  }
  return end == s.size();
}

bool isIntegerItem(std::string_view s) {
  const size_t first = isSign(s.empty() ? ' ' : s[0]) ? 1 : 0;
  return s.size() > first && digitsFrom(s, first) == s.size();
}

// The item as the grammar delimits it: from the first character that is not a blank or a
// tab to the next blank, tab, comma or slash.
std::string_view grammarItem(std::string_view line, size_t start) {
  size_t end = start;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '/') ++end;
  return line.substr(start, end - start);
}

void check(bool holds) {
  if (!holds) std::abort();
}

// The correctly rounded value of a real item of the grammar (D taken as E); none beyond
// the float range.
std::optional<float> realValue(std::string_view item) {
  std::string text(item);
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  errno = 0;
  const float value = std::strtof(text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

// The value of an integer item of the grammar; none beyond the 32-bit range.
std::optional<int32_t> integerValue(std::string_view item) {
  errno = 0;
  const long long value = std::strtoll(std::string(item).c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// A reader against the grammar: an item of the grammar reads as its value or, without one,
// as out of range; every other outcome leaves the variable as it was.
template <typename Number>
void checkRead(FreeNumber (*parse)(std::string_view, Number&), std::string_view line, FreeNumber expected,
               std::optional<Number> (*valueOf)(std::string_view), std::string_view item) {
  const Number unchanged = 7;
  Number value = unchanged;
  const FreeNumber result = parse(line, value);
  const std::optional<Number> want = expected == FreeNumber::Value ? valueOf(item) : std::nullopt;
  if (expected == FreeNumber::Value && !want) expected = FreeNumber::OutOfRange;
  check(result == expected);
  check(value == (want ? *want : unchanged));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One typed line: the console hands the readers a line without its line end.
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\n'));

  const size_t start = line.find_first_not_of(" \t");
  FreeNumber expectedReal = FreeNumber::Empty;
  FreeNumber expectedInteger = FreeNumber::Empty;
  std::string_view item;
  if (start != std::string_view::npos && (line[start] == ',' || line[start] == '/')) {
    expectedReal = expectedInteger = FreeNumber::Unchanged;
  } else if (start != std::string_view::npos) {
    item = grammarItem(line, start);
    check(freeInputItem(line) == item);
    expectedReal = isRealItem(item) ? FreeNumber::Value : FreeNumber::Malformed;
    expectedInteger = isIntegerItem(item) ? FreeNumber::Value : FreeNumber::Malformed;
  }
  checkRead(&parseFreeReal, line, expectedReal, &realValue, item);
  checkRead(&parseFreeInteger, line, expectedInteger, &integerValue, item);

  const bool yes = !line.empty() && (line[0] == 'y' || line[0] == 'Y') && (line.size() == 1 || line[1] == ' ');
  check(isYes(answerBuffer(line)) == yes);
  return 0;
}

// The line-format interpreter on any format text (it must report or write, never crash or
// hang), and a field round trip: a value formatted through F, E, G or I and read back with
// the same descriptor comes back within the precision the field shows.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/field_tolerance.h"
#include "text/text_format.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

void checkFieldRoundTrip(FuzzedDataProvider& input) {
  const char edit = "IFEG"[input.ConsumeIntegralInRange(0, 3)];
  const int32_t width = input.ConsumeIntegralInRange(1, 40);
  const int32_t digits = input.ConsumeIntegralInRange(edit == 'E' || edit == 'G' ? 1 : 0, 20);
  std::string format = "(" + std::string(1, edit) + std::to_string(width);
  if (edit != 'I' || digits > 0) format += "." + std::to_string(digits);
  format += ")";

  const std::vector<std::string> lines{std::string()};
  if (edit == 'I') {
    const int32_t value = input.ConsumeIntegral<int32_t>();
    const FormattedLines written = formatLines(format, {value});
    check(written.error.empty() && written.lines.size() == 1 && written.lines[0].size() == static_cast<size_t>(width));
    if (written.lines[0].find('*') != std::string::npos) return;  // too wide for the field
    int32_t back = 0;
    size_t next = 0;
    check(static_cast<bool>(readFields(format, written.lines, next, {back})) && back == value);
    return;
  }
  const float value = std::bit_cast<float>(input.ConsumeIntegral<uint32_t>());
  const FormattedLines written = formatLines(format, {value});
  check(written.error.empty() && written.lines.size() == 1 && written.lines[0].size() == static_cast<size_t>(width));
  if (!std::isfinite(value)) {
    check(written.lines[0] == std::string(static_cast<size_t>(width), '*'));
    return;
  }
  if (written.lines[0].find('*') != std::string::npos) return;  // too wide for the field
  float back = 0.0f;
  size_t next = 0;
  check(static_cast<bool>(readFields(format, written.lines, next, {back})));
  check(std::fabs(static_cast<double>(back) - static_cast<double>(value)) <= fieldTolerance(edit, digits, value, back));
}

// Any text as a format: a malformed one writes nothing and reads nothing; a sound one writes
// lines whose total length one pass per value bounds.
void checkAnyFormat(const std::string& format) {
  const FormattedLines written = formatLines(format, {18, 2.5f, "text", 1.0e30f, -7});
  size_t columns = 0;
  for (const std::string& line : written.lines) columns += line.size();
  if (!written.error.empty()) check(written.lines.empty() && !written.keepOpen);
  check(columns <= 6 * 100000);

  const std::vector<std::string> lines{"  12.5   3 1.5E+03", "", " 7"};
  float real = 0.0f;
  int32_t integer = 0;
  size_t next = 0;
  const FieldRead read = readFields(format, lines, next, {real, integer});
  check(written.error.empty() == (read.problem != FieldProblem::MalformedFormat));
  check(next <= lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  checkFieldRoundTrip(input);
  checkAnyFormat(input.ConsumeRemainingBytesAsString());
  return 0;
}

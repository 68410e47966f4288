// The case-file reader and the resolution of a case on any bytes: nothing may crash or reach
// undefined behaviour, every problem is a message in UTF-8 that says where, and a case that
// resolves lies in the accepted ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "case/case.h"
#include "case/case_file.h"
#include "fuzz/case_ranges.h"

namespace {

bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

void checkProblem(const Problem& problem) {
  if (problem.message.empty() || !isUtf8(problem.message)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Outcome<CaseSettings> parsed = parseCase(text, "fuzz.toml", "/nonexistent-korvel-fuzz");
  if (const Problem* problem = std::get_if<Problem>(&parsed)) {
    checkProblem(*problem);
    return 0;
  }
  CaseSettings settings = std::get<CaseSettings>(std::move(parsed));
  // A table path of the file would be opened; the reader of tables is not this harness's.
  settings.stoppingTable.reset();
  settings.target.stoppingTable.reset();
  for (TargetSettings& layer : settings.layers) layer.stoppingTable.reset();
  const Outcome<CaseInputs> resolved = resolveCase(settings);
  if (const Problem* problem = std::get_if<Problem>(&resolved)) {
    checkProblem(*problem);
    return 0;
  }
  const CaseInputs& inputs = std::get<CaseInputs>(resolved);
  if (!inAcceptedRanges(inputs)) std::abort();
  return 0;
}

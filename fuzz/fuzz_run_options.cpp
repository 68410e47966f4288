// The options of `korvel run` on any arguments (the input split at line ends and NUL bytes):
// CLI11's parsing, the options as settings and the resolution of the case. Only a usage error
// (CLI::ParseError, which the command line turns into status 2) may leave the parsing; every
// other problem is a message, and a case that resolves lies in the accepted ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "case/case.h"
#include "cli/run_options.h"
#include "fuzz/case_ranges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  size_t start = 0;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\n' || text[at] == '\0') {
      if (at > start || at < text.size()) arguments.emplace_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  CLI::App app("korvel");
  RunOptions options;
  CLI::App* run = app.add_subcommand("run");
  addRunOptions(*run, options);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  reversed.push_back("run");
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError&) {
    return 0;
  }
  if (!std::isfinite(options.equilibriumTolerance) || !(options.equilibriumTolerance > 0.0)) std::abort();
  Outcome<CaseSettings> given = optionSettings(options);
  if (const Problem* problem = std::get_if<Problem>(&given)) {
    if (problem->message.empty()) std::abort();
    return 0;
  }
  CaseSettings settings = std::get<CaseSettings>(std::move(given));
  // A table would be read from the named path; the options' parsing is what is fuzzed here.
  settings.stoppingTable.reset();
  settings.target.stoppingTable.reset();
  for (TargetSettings& layer : settings.layers) layer.stoppingTable.reset();
  const Outcome<CaseInputs> resolved = resolveCase(settings);
  if (const Problem* problem = std::get_if<Problem>(&resolved)) {
    if (problem->message.empty()) std::abort();
    return 0;
  }
  const CaseInputs& inputs = std::get<CaseInputs>(resolved);
  if (!inAcceptedRanges(inputs)) std::abort();
  return 0;
}

// What the built-in stopping model costs a run: resolving a case with the model (its table, range
// and exit energy) against resolving it with the model off, beside the calculation of the same
// case with its energy loss. The cases: the template's Kr26+ at 20 MeV/u through 5 mg/cm² of
// carbon, and U70+ at 11.4 MeV/u through 5 mg/cm² of carbon.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/case_run.h"
#include "case/case_file.h"

namespace {

CaseSettings caseSettings(const char* text, const char* model) {
  const std::string stopping = std::string("[stopping]\nmodel = \"") + model + "\"\n";
  return std::get<CaseSettings>(parseCase(std::string(text) + stopping, "bench.toml", "."));
}

constexpr const char* kKrypton =
    "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n[target]\nelement = \"C\"\nthickness = 5\n";
constexpr const char* kUranium =
    "[projectile]\nelement = \"U\"\ncharge = 70\nenergy = 11.4\n[target]\nelement = \"C\"\nthickness = 5\n";

void BM_ResolveCase(benchmark::State& state, const char* text, const char* model) {
  const CaseSettings settings = caseSettings(text, model);
  for (auto _ : state) {
    auto inputs = resolveCase(settings);
    benchmark::DoNotOptimize(inputs);
  }
}

// The whole calculation of the case, rows and summary in memory, no files.
void BM_CalculateCase(benchmark::State& state, const char* text, const char* model) {
  const CaseInputs inputs = std::get<CaseInputs>(resolveCase(caseSettings(text, model)));
  for (auto _ : state) {
    CaseRun run = calculateCase(inputs, {});
    benchmark::DoNotOptimize(run);
  }
}

BENCHMARK_CAPTURE(BM_ResolveCase, Kr_in_C_off, kKrypton, "off")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResolveCase, Kr_in_C_builtin, kKrypton, "builtin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CalculateCase, Kr_in_C_off, kKrypton, "off")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateCase, Kr_in_C_builtin, kKrypton, "builtin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResolveCase, U_in_C_off, kUranium, "off")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResolveCase, U_in_C_builtin, kUranium, "builtin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CalculateCase, U_in_C_builtin, kUranium, "builtin")->Unit(benchmark::kMillisecond);

}  // namespace

// The parameter-file reader on any bytes, with a write and re-read round trip: a record that
// reads must write and read back to the same values within the precision of their fields,
// and a further round trip must change nothing at all.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/field_tolerance.h"
#include "input/parameter_file.h"

namespace {

// The real fields with the descriptor and digit count of their formats.
struct RealField {
  float RunParameters::*field;
  char edit;
  int32_t digits;
};
constexpr RealField kRealFields[] = {
    {&RunParameters::projectileCharge, 'F', 0}, {&RunParameters::projectileZ, 'F', 0},
    {&RunParameters::projectileMass, 'F', 0},   {&RunParameters::targetZ, 'F', 0},
    {&RunParameters::targetMass, 'F', 2},       {&RunParameters::energy, 'F', 3},
    {&RunParameters::targetDensity, 'F', 3},    {&RunParameters::maxThickness, 'F', 2},
    {&RunParameters::E1, 'F', 3},               {&RunParameters::S1, 'F', 3},
    {&RunParameters::E2, 'F', 3},               {&RunParameters::S2, 'F', 3},
    {&RunParameters::minStep, 'G', 3},          {&RunParameters::maxStep, 'G', 3},
    {&RunParameters::erel, 'G', 4},             {&RunParameters::erabs, 'G', 4},
};

void expectRoundTrip(const RunParameters& a, const RunParameters& b) {
  for (const RealField& f : kRealFields) {
    const float v = a.*f.field;
    const float back = b.*f.field;
    if (std::fabs(static_cast<double>(v) - static_cast<double>(back)) > fieldTolerance(f.edit, f.digits, v, back)) {
      std::abort();
    }
  }
  if (a.stoppingCorrection != b.stoppingCorrection || a.fullReport != b.fullReport ||
      a.linesPerPage != b.linesPerPage) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ParameterFileRead first = readParameterText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first.params.has_value() == !first.problem.empty()) std::abort();  // a record or a reason, never both
  if (!first.params) return 0;
  const std::string written = parameterText(*first.params);
  // A value too wide for its field is written as asterisks and cannot be read back.
  if (written.find('*') != std::string::npos) return 0;
  const ParameterFileRead second = readParameterText(written);
  if (!second.params) std::abort();
  expectRoundTrip(*first.params, *second.params);
  // Once rounded, every value is a decimal of its field: writing it again changes nothing
  // (up to a G field that rounded into the other form, as .100E+00 read back as 0.1 writes
  // "  .100    ", which is why the comparison starts from the second text).
  const std::string rewritten = parameterText(*second.params);
  const ParameterFileRead third = readParameterText(rewritten);
  if (!third.params || parameterText(*third.params) != rewritten) std::abort();
  return 0;
}

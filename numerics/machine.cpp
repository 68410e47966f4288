#include "numerics/machine.h"

#include <string>

namespace {
// The decimal constants rounded once to single precision, not the exact powers of two.
constexpr float kMachineConstants[5] = {1.18E-38f, 3.40E+38f, 5.95E-08f, 1.19E-07f, 0.30103f};
}  // namespace

float r2mach(int32_t I, NumericalMessages& messages) {
  if (I < 1 || I > 5) {
    XERROR(messages, "r2mach -- I OUT OF BOUNDS", 25, 1, 2);
    return 0.0f;
  }
  return kMachineConstants[I - 1];
}

void XERROR(NumericalMessages& messages, std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL) {
  XERRWV(messages, MESSG, NMESSG, NERR, LEVEL, 0, 0, 0, 0, 0.0f, 0.0f);
}

void XERRWV(NumericalMessages& messages, std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL,
            int32_t NI, int32_t I1, int32_t I2, int32_t NR, float R1, float R2) {
  Console& out = messages.console();
  out.writeFree({NMESSG, NERR});
  // The text at the caller's length: cut when shorter, blank-padded when longer.
  std::string text(MESSG.substr(0, static_cast<size_t>(NMESSG > 0 ? NMESSG : 0)));
  if (NMESSG > 0 && text.size() < static_cast<size_t>(NMESSG)) text.resize(static_cast<size_t>(NMESSG), ' ');
  out.writeFree({std::string_view(text)});
  if (NI == 2) out.writeFree({I1, I2});
  if (NI == 1) out.writeFree({I1});
  if (NR == 2) out.writeFree({R1, R2});
  if (NR == 1) out.writeFree({R1});
  if (LEVEL >= 2 || LEVEL <= -2) {
    out.write("(1X,A)", {"Stop - Program terminated."});
    messages.markFatal();
  }
}

#pragma once
// Machine constants of the 32-bit IEEE format and the numerical message service.
#include <cstdint>
#include <string_view>

#include "text/console.h"

// The message service of one calculation: the console its messages are written to, and
// whether a fatal message has been given. After a fatal message the routine that gave it
// abandons its work and returns; the caller that owns the calculation decides how it ends.
class NumericalMessages {
 public:
  explicit NumericalMessages(Console& console) : console_(console) {}
  Console& console() { return console_; }
  bool fatal() const { return fatal_; }
  void markFatal() { fatal_ = true; }

 private:
  Console& console_;
  bool fatal_ = false;
};

// I = 1 smallest positive magnitude, 2 largest magnitude, 3 smallest relative spacing,
// 4 largest relative spacing (unit roundoff), 5 log10 of the base. Any other I gives a fatal
// message and 0.
float r2mach(int32_t I, NumericalMessages& messages);

// Shows a message of NMESSG characters with its error number; |LEVEL| >= 2 is fatal: the
// message ends with "Stop - Program terminated." and the service records it.
void XERROR(NumericalMessages& messages, std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL);

// As XERROR, with NI (0..2) integers I1, I2 and NR (0..2) reals R1, R2 shown after the text.
void XERRWV(NumericalMessages& messages, std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL,
            int32_t NI, int32_t I1, int32_t I2, int32_t NR, float R1, float R2);

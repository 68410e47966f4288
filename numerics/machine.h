#pragma once
// Machine constants of the 32-bit IEEE format and the numerical message service.
#include <cstdint>
#include <string_view>

// I = 1 smallest positive magnitude, 2 largest magnitude, 3 smallest relative spacing,
// 4 largest relative spacing (unit roundoff), 5 log10 of the base. Any other I is fatal.
float r2mach(int32_t I);

// Shows a message of NMESSG characters with its error number; |LEVEL| >= 2 ends the program
// ("Stop - Program terminated."), levels 0 and 1 return.
void XERROR(std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL);

// As XERROR, with NI (0..2) integers I1, I2 and NR (0..2) reals R1, R2 shown after the text.
void XERRWV(std::string_view MESSG, int32_t NMESSG, int32_t NERR, int32_t LEVEL, int32_t NI,
            int32_t I1, int32_t I2, int32_t NR, float R1, float R2);

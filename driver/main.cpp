#include <iostream>

#include "driver/classic_program.h"
#include "driver/clock.h"
#include "text/console.h"

int main() {
  Console console(std::cin, std::cout);
  const SystemClock clock;
  runClassicProgram(console, clock);
  console.finish();
  return 0;
}

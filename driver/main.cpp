#include <cstdio>
#include <iostream>

#include "driver/classic_program.h"
#include "driver/clock.h"
#include "text/console.h"

int main() {
  // The console flushes at every completed thickness step and before it waits for input; a
  // full buffer keeps a terminal from taking each line on its own.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  Console console(std::cin, std::cout);
  const SystemClock clock;
  runClassicProgram(console, clock);
  console.finish();
  return 0;
}

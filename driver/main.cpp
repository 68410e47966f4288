#include "driver/calculation.h"
#include "driver/clock.h"
#include "input/console.h"

int main() {
  const SystemClock clock;
  runCalculation(clock);
  endProgram();
}

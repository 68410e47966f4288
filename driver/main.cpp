#include "driver/calculation.h"
#include "driver/clock.h"
#include "text/console.h"

int main() {
  const SystemClock clock;
  runCalculation(clock);
  endProgram();
}

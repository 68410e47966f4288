// korvel: without arguments the classic program (the dialog on ruziri.dat in the working
// directory, the six result files), with arguments the command line.
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/command_line.h"
#include "driver/classic_program.h"
#include "driver/clock.h"
#include "input/exit_status.h"
#include "text/console.h"

namespace {

int exitStatusOf(ProgramEnd end) {
  switch (end) {
    case ProgramEnd::Completed: return kExitSuccess;
    case ProgramEnd::InputError: return kExitInputError;
    case ProgramEnd::InputsRefused:
    case ProgramEnd::StoppingRefused:
    case ProgramEnd::IonsStopped:
    case ProgramEnd::ThicknessStalled: return kExitRefused;
    case ProgramEnd::IntegrationFailed:
    case ProgramEnd::NumericalFatal: return kExitIntegrationFailure;
    case ProgramEnd::InputFileProblem:
    case ProgramEnd::OutputFailed: return kExitFileError;
  }
  return kExitFileError;
}

int classicProgram() {
  // The console flushes at every completed thickness step and before it waits for input; a
  // full buffer keeps a terminal from taking each line on its own.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  Console console(std::cin, std::cout);
  const SystemClock clock;
  const ProgramEnd end = runClassicProgram(console, clock);
  console.finish();
  if (console.outputFailed()) {
    std::cerr << "korvel: the console (standard output) could not be written\n";
    return kExitFileError;
  }
  return exitStatusOf(end);
}

}  // namespace

// Every failure korvel knows of is a value with its status; an exception that reaches here is a
// fault no check foresaw (memory exhausted, a library's own throw), said plainly instead of an
// abort.
int main(int argc, char** argv) {
  try {
    return argc <= 1 ? classicProgram() : runCommandLine(argc, argv);
  } catch (const std::exception& fault) {
    std::cerr << "korvel: internal error: " << fault.what() << "\n";
    return kExitInternalError;
  }
}

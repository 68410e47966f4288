// korvel-setup: records in ruziri.dat whether the result files start with the fully explained
// data and cross sections, and how many lines the printer puts on a page. Nothing else in
// the file changes.
#include <iostream>
#include <optional>

#include "input/exit_status.h"
#include "input/input_checks.h"
#include "input/parameter_file.h"
#include "text/console.h"

namespace {

// The dialog on `console`; the file is written only when every answer could be read. Gives the
// exit status.
int runSetup(Console& console) {
  const ParameterFileRead read = readParameterFile();
  if (!read.params) {
    console.writeFree({" Problem in reading data... check ruziri.dat"});
    console.writeFree({read.problem});
    return kExitFileError;
  }
  std::optional<RunParameters> params = read.params;

  console.writeFree({" "});
  console.writeFree({"  Want fully explained data and cross sections", " on first page of output? (NO/y)"});
  console.write("(A,\\)", {" (Type 'return' for reduced printing,"});
  console.write("(A,\\)", {" 'y' for this option ) "});
  if (console.askYes()) {
    params->fullReport = 1;
    console.writeFree({" "});
    console.write("(2X,'Enter number of lines per page of your printer : ',\\)");
    // An unreadable answer ends the dialog here, before the file is touched.
    const std::optional<int32_t> lines = console.readInteger(params->linesPerPage);
    if (!lines) return kExitInputError;
    params->linesPerPage = *lines;
    if (!parameterFileHolds(*params, console)) return kExitInputError;
  } else {
    params->fullReport = 0;
  }

  if (!writeParameterFile(*params)) {
    console.writeFree({" Problem in writing data... check ruziri.dat"});
    return kExitFileError;
  }
  console.writeFree({" "});
  console.writeFree({"  end of setup ..."});
  console.writeFree({" "});
  return kExitSuccess;
}

}  // namespace

int main() {
  Console console(std::cin, std::cout);
  const int status = runSetup(console);
  console.finish();
  if (console.outputFailed()) {
    std::cerr << "korvel-setup: the console (standard output) could not be written\n";
    return kExitFileError;
  }
  return status;
}

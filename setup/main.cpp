// korvel-setup: records in ruziri.dat whether the result files start with the fully explained
// data and cross sections, and how many lines the printer puts on a page. Nothing else in
// the file changes.
#include <optional>

#include "text/console.h"
#include "input/parameter_file.h"

int main() {
  const ParameterFileRead read = readParameterFile();
  if (!read.params) {
    console().writeFree({" Problem in reading data... check ruziri.dat"});
    console().writeFree({read.problem});
    endProgram();
  }
  std::optional<RunParameters> params = read.params;

  console().writeFree({" "});
  console().writeFree({"  Want fully explained data and cross sections", " on first page of output? (NO/y)"});
  console().write("(A,\\)", {" (Type 'return' for reduced printing,"});
  console().write("(A,\\)", {" 'y' for this option ) "});
  if (console().askYes()) {
    params->fullReport = 1;
    console().writeFree({" "});
    console().write("(2X,'Enter number of lines per page of your printer : ',\\)");
    // An unreadable answer ends the program here, before the file is touched.
    params->linesPerPage = console().readInteger(params->linesPerPage);
  } else {
    params->fullReport = 0;
  }

  if (!writeParameterFile(*params)) {
    console().writeFree({" Problem in writing data... check ruziri.dat"});
    endProgram();
  }
  console().writeFree({" "});
  console().writeFree({"  end of setup ..."});
  console().writeFree({" "});
  endProgram();
}

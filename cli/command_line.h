#pragma once
// The command line of korvel: `korvel run`, `korvel init`, and the programs' help and version.

// Runs the command line of `argv` (at least one argument after the program name); gives the exit
// status: 0 success, 2 usage or input error, 3 refused by the model, 4 integration failure,
// 5 file error.
int runCommandLine(int argc, char** argv);

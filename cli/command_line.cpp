#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/case_template.h"
#include "cli/output_folder.h"
#include "cli/plots.h"
#include "cli/run_command.h"
#include "cli/summary.h"
#include "input/exit_status.h"

namespace {

// `korvel init [FILE]`: the commented case template, to the file (never over an existing one)
// or to standard output.
int initCommand(const std::string& path) {
  if (path.empty()) {
    std::cout << caseTemplate();
    return kExitSuccess;
  }
  if (std::filesystem::exists(path)) {
    std::cerr << "korvel init: " << path << " exists already; choose another name or remove it first\n";
    return kExitFileError;
  }
  if (std::optional<Problem> problem = writeTextFile(path, caseTemplate())) {
    std::cerr << "korvel init: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }
  return kExitSuccess;
}

// `korvel plot DIR`: the pictures of an existing output folder, without calculating.
int plotCommand(const std::string& folder, const std::vector<std::string>& formats) {
  const char* path = std::getenv("PATH");
  const PlotOutcome plots = drawPlots(folder, plotRequest(formats), path ? path : "");
  if (plots.status != PlotStatus::Drawn) {
    std::cerr << "korvel plot: " << plots.message << "\n";
    return kExitFileError;
  }
  std::cout << plots.message << "\n";
  return kExitSuccess;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App app{"korvel: charge states of fast heavy ions passing through a solid foil.\n"
               "Without arguments korvel runs its classic dialog on ruziri.dat in the working directory.",
               "korvel"};
  app.set_version_flag("--version", std::string("korvel ") + korvelVersion());
  app.require_subcommand(1);

  CLI::App* run = app.add_subcommand("run", "Calculate one case: tables, summary and the answers on the console");
  RunOptions runOptions;
  addRunOptions(*run, runOptions);

  CLI::App* init = app.add_subcommand("init", "Write a commented case file with every key");
  std::string initPath;
  init->add_option("file", initPath, "The case file to write (default: standard output)")->type_name("FILE");

  CLI::App* plot = app.add_subcommand("plot", "Draw the pictures of an output folder again, without calculating");
  std::string plotFolder;
  std::vector<std::string> plotFormats = {"png"};
  plot->add_option("folder", plotFolder, "The output folder of a run")->required()->type_name("DIR");
  plot->add_option("--format", plotFormats, "Picture formats: png, svg, pdf")
      ->delimiter(',')
      ->check(CLI::IsMember({"png", "svg", "pdf"}))
      ->type_name("FORMAT[,FORMAT...]")
      ->capture_default_str();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too, with status 0; a usage error with 2.
    const int status = app.exit(error);
    return status == 0 ? kExitSuccess : kExitInputError;
  }
  if (*run) return runCommand(runOptions, std::cout, std::cerr);
  if (*plot) return plotCommand(plotFolder, plotFormats);
  return initCommand(initPath);
}

#include "cli/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "cli/case_template.h"
#include "cli/output_folder.h"
#include "cli/plots.h"
#include "cli/run_command.h"
#include "cli/scan.h"
#include "cli/scan_plots.h"
#include "cli/stopping_command.h"
#include "analysis/summary.h"
#include "analysis/tables.h"
#include "case/materials.h"
#include "case/strings.h"
#include "input/exit_status.h"

namespace {

// Creates the file at `path` with the text, under a temporary name first. The file takes its
// name by a hard link, which fails on any existing name (a dangling symbolic link too), or,
// with `replace`, by a rename, which replaces a symbolic link itself, never the file it names.
std::optional<Problem> createFile(const std::filesystem::path& path, const std::string& text, bool replace) {
  const std::filesystem::path partial = path.parent_path() / incompleteName(path.filename().string());
  const int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    return Problem{ProblemKind::kFileProblem, partial.string() + ": cannot be made (" + std::strerror(errno) + ")"};
  }
  const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = ::close(descriptor) == 0;
  const int placed = written && closed ? (replace ? ::rename(partial.c_str(), path.c_str())
                                                  : ::link(partial.c_str(), path.c_str()))
                                       : -1;
  const int placeError = errno;
  ::unlink(partial.c_str());
  if (placed == 0) return std::nullopt;
  if (written && closed && placeError == EEXIST) {
    return Problem{ProblemKind::kFileProblem,
                   path.string() + " exists already; choose another name, or give --force to replace it"};
  }
  return Problem{ProblemKind::kFileProblem, path.string() + ": cannot be written (" + std::strerror(placeError) + ")"};
}

// `korvel init [FILE]`: the commented case template, to the file (over an existing one only
// with --force) or to standard output.
int initCommand(const std::string& path, bool force) {
  if (path.empty()) {
    std::cout << caseTemplate();
    return kExitSuccess;
  }
  if (std::optional<Problem> problem = createFile(path, caseTemplate(), force)) {
    std::cerr << "korvel init: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }
  return kExitSuccess;
}

// `korvel materials`: the material table, one line each: name, formula (or the elements by
// mass), density (a gas's at 1 atm and 20 °C), phase and the other names.
int materialsCommand() {
  std::cout << materialsListing();
  return kExitSuccess;
}

// `korvel plot DIR`: the pictures of an existing output folder, without calculating: those of a
// run, or of a scan (its scan.csv and scan.json, as a merged scan has them) when the folder has
// a scan.csv and no summary.json. The folder's lock is held while they are drawn, and the
// manifest names a run's pictures after.
int plotCommand(const std::string& folder, const std::vector<std::string>& formats, const std::string& commandLine) {
  if (!std::filesystem::is_directory(folder)) {
    std::cerr << "korvel plot: " << folder << ": no such folder; accepted: the output folder of a run or a scan\n";
    return kExitFileError;
  }
  Outcome<std::unique_ptr<FolderClaim>> claimed =
      claimOutputFolder({folder, pictureFiles(formats), commandLine, true, false});
  if (const Problem* problem = std::get_if<Problem>(&claimed)) {
    std::cerr << "korvel plot: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }
  const char* path = std::getenv("PATH");
  const bool scan = std::filesystem::exists(std::filesystem::path(folder) / "scan.csv") &&
                    !std::filesystem::exists(std::filesystem::path(folder) / "summary.json");
  const PlotOutcome plots = scan ? drawScanPlots(folder, plotRequest(formats), path ? path : "")
                                 : drawPlots(folder, plotRequest(formats), path ? path : "");
  std::get<std::unique_ptr<FolderClaim>>(claimed)->recordFiles();
  if (plots.status != PlotStatus::Drawn) {
    std::cerr << "korvel plot: " << plots.message << "\n";
    return kExitFileError;
  }
  std::cout << plots.message << "\n";
  return kExitSuccess;
}


// The command line as one text, for the output folder's lock.
std::string commandText(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) text += (i == 0 ? "" : " ") + std::string(argv[i]);
  return text;
}

// The options of `korvel scan`: those of `korvel run` but for the four axes, which take lists
// and ranges here, and the scan's own.
void addScanOptions(CLI::App& scan, ScanOptions& options) {
  addRunOptions(scan, options.run);
  for (const char* option : {"--energy", "--target", "--charge", "--thickness", "--force"}) {
    scan.remove_option(scan.get_option(option));
  }
  const auto addAxis = [&scan](const char* name, Setting<std::string>& axis, const char* help) {
    scan.add_option_function<std::string>(
            name, [&axis, name](const std::string& value) { axis = Given<std::string>{value, name}; }, help)
        ->type_name("LIST|START:STOP:STEP");
  };
  addAxis("--energy", options.axes.energy, "Incident energies in MeV/u: 10,20,50 or 10:100:10");
  addAxis("--target", options.axes.target,
          "Targets: C,Al,29,mylar,CH2@0.94,N2@1bar (elements, formulas, materials; @ a density or pressure)");
  addAxis("--charge", options.axes.charge, "Incident charges: 20,22 or 20:26");
  addAxis("--thickness", options.axes.thickness, "Target thicknesses in mg/cm²: 0.1,0.5,1,5");
  scan.add_option("--jobs", options.jobs,
                  "Points calculated side by side (default and at most: the machine's cores)")
      ->check(CLI::Range(1, INT32_MAX).description(""))
      ->type_name("N");
  scan.add_option("--shard", options.shard, "Calculate every N-th point from the K-th only, into its own folder")
      ->type_name("K/N");
  scan.add_option_function<std::string>(
          "--points", [&options](const std::string& kind) { options.pointFolders = kind == "folders"; },
          "folders: each point's files in a folder of its own; summary: scan.csv and scan.json alone")
      ->check(CLI::IsMember({"folders", "summary"}).description(""))
      ->type_name("folders|summary")
      ->default_str("folders");
}

// The options of a scan that change its points' results, as given ("--min-step=2\n" …): those
// of a case, not the axes (scan.json records their values), the output, the threads or the shard.
std::string resultOptionsText(const CLI::App& scan) {
  static const std::set<std::string> kOthers = {"case", "--energy", "--target", "--charge", "--thickness",
                                                "--output", "--quiet", "--plot", "--jobs", "--shard",
                                                "--points", "--help", "--best", "--equilibrium-tolerance"};
  std::string text;
  for (const CLI::Option* option : scan.get_options()) {
    if (option->count() == 0 || kOthers.count(option->get_name()) > 0) continue;
    text += option->get_name() + "=";
    for (const std::string& value : option->results()) text += value + " ";
    text += "\n";
  }
  return text;
}

// The long and short option names of a command, with their dashes.
std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// A usage error in korvel's words, naming the command: an unknown option with the nearest known
// one, any other error as CLI11 words it, and where the options are listed.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const CLI::App& command = parsed.empty() ? app : *parsed.front();
  const std::string name = parsed.empty() ? "korvel" : "korvel " + command.get_name();
  std::string message = error.what();
  if (parsed.empty() && !app.remaining().empty() && !app.remaining().front().starts_with("-")) {
    std::vector<std::string> commands;
    for (const CLI::App* subcommand : app.get_subcommands([](const CLI::App*) { return true; })) {
      commands.push_back(subcommand->get_name());
    }
    const std::string typed = app.remaining().front();
    message = "unknown command " + typed + didYouMean(typed, commands);
  } else if (const std::string_view what = error.what(); dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
                                                         what.ends_with(" was given a disallowed flag override")) {
    const std::string_view flag = what.substr(0, what.find(' '));
    message = "--" + std::string(flag) + ": found a value after '='; accepted: the flag alone (--" + std::string(flag) + ")";
  } else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    for (const std::string& extra : command.remaining()) {
      if (!extra.starts_with("-")) continue;
      const std::string option = extra.substr(0, extra.find('='));
      message = "unknown option " + option + didYouMean(option, optionNames(command));
      break;
    }
  }
  return name + ": " + message + "\n" + name + " --help lists the options\n";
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
  bool initForce = false;
  init->add_option("file", initPath, "The case file to write (default: standard output)")->type_name("FILE");
  init->add_flag("--force", initForce, "Replace an existing file of that name");
  refuseUnreadableValues(*init);

  CLI::App* scan = app.add_subcommand("scan", "Calculate every combination of the axes' values, side by side");
  ScanOptions scanOptions;
  addScanOptions(*scan, scanOptions);

  CLI::App* stopping =
      app.add_subcommand("stopping", "Stopping powers, range and energy after a thickness from the built-in model");
  StoppingCommandOptions stoppingOptions;
  addStoppingOptions(*stopping, stoppingOptions);

  CLI::App* merge = app.add_subcommand("merge", "Join the folders of a scan run in shards into one scan.csv/scan.json");
  std::vector<std::string> mergeFolders;
  std::string mergeOutput = "korvel-out/merged";
  merge->add_option("folders", mergeFolders, "The shards' output folders")->required()->type_name("DIR...");
  merge->add_option("-o,--output", mergeOutput, "Folder of the joined scan.csv and scan.json")
      ->type_name("DIR")
      ->capture_default_str();
  refuseUnreadableValues(*merge);

  CLI::App* materials = app.add_subcommand("materials", "List the materials a target can name");

  CLI::App* plot = app.add_subcommand("plot", "Draw the pictures of an output folder again, without calculating");
  std::string plotFolder;
  std::vector<std::string> plotFormats = {"png"};
  plot->add_option("folder", plotFolder, "The output folder of a run")->required()->type_name("DIR");
  plot->add_option("--format", plotFormats, "Picture formats: png, svg, pdf")
      ->delimiter(',')
      ->check(CLI::IsMember({"png", "svg", "pdf"}))
      ->type_name("FORMAT[,FORMAT...]")
      ->capture_default_str();
  refuseUnreadableValues(*plot);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too, with status 0; a usage error with 2.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(error);
      return kExitSuccess;
    }
    std::cerr << usageMessage(app, error);
    return kExitInputError;
  }
  runOptions.commandLine = scanOptions.run.commandLine = commandText(argc, argv);
  if (*run) return runCommand(runOptions, std::cout, std::cerr);
  if (*plot) return plotCommand(plotFolder, plotFormats, runOptions.commandLine);
  if (*scan) {
    scanOptions.resultOptions = resultOptionsText(*scan);
    return scanCommand(scanOptions, std::cout, std::cerr);
  }
  if (*stopping) return stoppingCommand(stoppingOptions, std::cout, std::cerr);
  if (*merge) return mergeCommand(mergeFolders, mergeOutput, std::cerr);
  if (*materials) return materialsCommand();
  return initCommand(initPath, initForce);
}

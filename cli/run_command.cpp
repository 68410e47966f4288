/*
 * Takes one case from its options to a finished output folder and an exit status. The settings of
 * the case file are overlaid with those of the options and resolved into inputs; then the folder
 * is claimed, the calculation runs under a progress bar, the pictures are drawn, the files are
 * recorded and the summary is printed. A problem found before the calculation leaves through
 * refuse, a calculation that does not complete through stopped. The claim on the folder is held
 * until runCommand returns.
 */
#include "cli/run_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "case/case_file.h"
#include "cli/output_folder.h"
#include "analysis/validity.h"
#include "input/exit_status.h"

namespace {

// The progress of a run on a terminal: the thickness reached of the target thickness.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, float target, bool shown) : err_(err), target_(target), shown_(shown) {}
  ~ProgressBar() {
    // Blanks the bar's line and puts the cursor back at its start, so that the next message does
    // not begin behind leftovers of the bar.
    if (shown_ && drawn_) err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }
  // Redrawn when the thickness reached passes another percent of the target.
  void show(float thickness) {
    if (!shown_) return;
    // The clamp keeps both string lengths below from going negative when the thickness overshoots
    // the target.
    const int percent = std::clamp(static_cast<int>(100.0f * thickness / target_), 0, 100);
    // percent_ starts at 0, so without drawn_ a first call at 0 % would draw nothing.
    if (drawn_ && percent == percent_) return;
    percent_ = percent;
    constexpr int kWidth = 30;
    // Integer division rounds down: 25 % fills 25 * 30 / 100 = 7 of the 30 places.
    const int filled = percent * kWidth / 100;
    err_ << "\r[" << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(kWidth - filled), ' ')
         << "] " << thickness / 1000.0f << " of " << target_ / 1000.0f << " mg/cm2  " << std::flush;
    drawn_ = true;
  }

 private:
  std::ostream& err_;
  // In µg/cm², like the thickness given to show, which divides both by 1000 to print mg/cm².
  float target_;
  bool shown_;
  bool drawn_ = false;
  int percent_ = 0;
};

}  // namespace

// Without a case file the options are laid over empty settings, so they can describe a case alone.
// The file is read first, so its problem is reported ahead of one in the options.
Outcome<CaseSettings> caseSettingsOf(const RunOptions& options) {
  CaseSettings file;
  if (!options.casePath.empty()) {
    Outcome<CaseSettings> read = readCaseFile(options.casePath);
    if (const Problem* problem = std::get_if<Problem>(&read)) return *problem;
    file = std::get<CaseSettings>(std::move(read));
  }
  Outcome<CaseSettings> given = optionSettings(options);
  if (const Problem* problem = std::get_if<Problem>(&given)) return *problem;
  return withOverrides(std::move(file), std::get<CaseSettings>(given));
}

Outcome<CaseInputs> caseOf(const RunOptions& options) {
  Outcome<CaseSettings> settings = caseSettingsOf(options);
  if (const Problem* problem = std::get_if<Problem>(&settings)) return *problem;
  const CaseSettings& given = std::get<CaseSettings>(settings);
  // optionSettings sets no scan, so axes found here come from the file, and the message can name
  // it.
  if (given.scan.any()) {
    return problemAt(ProblemKind::kInvalidInput, options.casePath + ": [scan]", "the axes of a scan",
                     "a case without [scan] for korvel run; korvel scan runs every point of the axes");
  }
  return resolveCase(given);
}

PlotRequest plotRequest(const std::vector<std::string>& formats) {
  PlotRequest request;
  // PlotRequest starts out with PNG, which would otherwise be drawn even when only other formats
  // were named.
  request.formats.clear();
  for (const std::string& name : formats) {
    if (const std::optional<PictureFormat> format = pictureFormat(name)) request.formats.push_back(*format);
  }
  return request;
}

namespace {

int refuse(std::ostream& err, const Problem& problem) {
  err << "korvel run: " << problem.message << "\n";
  return exitStatusOf(problem.kind);
}

// The lines of a run that did not complete: what stopped it and what it left.
int stopped(std::ostream& err, const CaseRun& run, const std::filesystem::path& folder) {
  if (run.problem) {
    err << "korvel run: " << run.problem->message << "\n";
  } else {
    err << "korvel run: the calculation stopped:\n" << run.outcome.message;
    if (!run.outcome.message.ends_with('\n')) err << "\n";
  }
  err << "korvel run: no summary.json; the tables in " << folder.string()
      << " are named *.incomplete and hold the thicknesses reached before\n";
  return run.problem ? exitStatusOf(run.problem->kind) : exitStatusOf(run.outcome);
}

}  // namespace

int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
  Outcome<CaseInputs> resolved = caseOf(options);
  if (const Problem* problem = std::get_if<Problem>(&resolved)) return refuse(err, *problem);
  const CaseInputs inputs = std::get<CaseInputs>(std::move(resolved));
  // Checked before the folder is claimed, so a refused charge leaves the folder alone.
  if (options.best) {
    if (std::optional<Problem> problem = checkBestCharge(inputs.projectile.Z, *options.best)) return refuse(err, *problem);
  }
  CaseRunSettings settings;
  settings.folder =
      options.outputFolder.empty() ? defaultOutputFolder(options.casePath) : std::filesystem::path(options.outputFolder);
  settings.equilibriumTolerance = options.equilibriumTolerance;
  settings.best = options.best;
  Outcome<std::unique_ptr<FolderClaim>> claimed = claimOutputFolder(
      {settings.folder, runOutputFiles({inputs.classic, options.plotFormats}), options.commandLine, options.force});
  if (const Problem* problem = std::get_if<Problem>(&claimed)) return refuse(err, *problem);
  const std::unique_ptr<FolderClaim> claim = std::get<std::unique_ptr<FolderClaim>>(std::move(claimed));

  // The lambda limits the bar's life to the calculation: its destructor wipes the line before any
  // message below is written. settings.progress refers to the bar and must not be called
  // afterwards.
  const CaseRun run = [&] {
    ProgressBar bar(err, totalThickness(inputs) * 1000.0f, !options.quiet && ::isatty(STDERR_FILENO) == 1);
    settings.progress = [&bar](float thickness) { bar.show(thickness); };
    return calculateCase(inputs, settings);
  }();
  // Past this branch run.summary is dereferenced, so a completed run has to carry one.
  if (run.problem || run.outcome.status != CalculationStatus::Completed) {
    claim->recordFiles();
    return stopped(err, run, settings.folder);
  }
  // The console summary carries the warnings; without it they go to standard error.
  if (options.quiet) {
    for (const std::string& warning : run.summary->warnings) err << "korvel run: warning: " << warning << "\n";
  }
  if (!options.plotFormats.empty()) {
    // getenv returns null when PATH is unset, and a std::string must not be built from null.
    const char* path = std::getenv("PATH");
    const PlotOutcome plots = drawPlots(settings.folder, plotRequest(options.plotFormats), path ? path : "");
    if (plots.status != PlotStatus::Drawn) err << "korvel run: warning: no pictures: " << plots.message << "\n";
  }
  // Comes after the drawing, so that the pictures exist when the files are recorded.
  claim->recordFiles();
  if (!options.quiet) out << summaryText(*run.summary);
  return kExitSuccess;
}

/*
 * Takes one case from its options to tables, a summary and an exit status. runCommand resolves the
 * case, prepares the folder and calls calculateCase, which runs the calculation with a RunRecorder
 * as its observer; the recorder writes table rows as they arrive and keeps them in memory for the
 * summary. Failures travel as a Problem or a calculation status, and the Problem has to be looked
 * at first, because it can be set while the status still says completed. Pictures are drawn last,
 * from the files in the folder.
 */
#include "cli/run_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/case_file.h"
#include "cli/output_folder.h"
#include "cli/tables.h"
#include "cli/validity.h"
#include "driver/classic_program.h"
#include "driver/classic_report.h"
#include "driver/clock.h"
#include "input/calculation_inputs.h"
#include "input/exit_status.h"

namespace {

// A console that writes nowhere: the calculation's own progress lines are not shown by the
// command line, which reports through its tables, its progress bar and its messages.
struct SilentConsole {
  // Members are built in the order of declaration, so both streams must stay above the console
  // that is made from them.
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
};

// The progress of a run on a terminal: the thickness reached of the target thickness.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, float target, bool shown) : err_(err), target_(target), shown_(shown) {}
  // Blanks the line so that later messages on the same stream start on a clean one. The bar lives
  // inside calculateCase, so this happens before runCommand prints a problem or warning.
  ~ProgressBar() {
    if (shown_ && drawn_) err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }
  // Redrawn when the thickness reached passes another percent of the target.
  void show(float thickness) {
    if (!shown_) return;
    // The clamp keeps the bar within its width when a step ends beyond the target. At 250 of 1000
    // the percentage is 25 and 25 * 30 / 100 gives 7 filled cells, rounded down.
    const int percent = std::clamp(static_cast<int>(100.0f * thickness / target_), 0, 100);
    // percent_ starts at 0, so drawn_ is needed to let a first call at 0 percent draw the bar.
    if (drawn_ && percent == percent_) return;
    percent_ = percent;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    err_ << "\r[" << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(kWidth - filled), ' ')
         << "] " << thickness / 1000.0f << " of " << target_ / 1000.0f << " mg/cm2  " << std::flush;
    drawn_ = true;
  }

 private:
  std::ostream& err_;
  float target_;
  bool shown_;
  bool drawn_ = false;
  int percent_ = 0;
};

// The command line's observer: the rows for the summary, the tables as the run goes, the
// progress bar, and the classic report when the case asks for it.
class RunRecorder final : public CalculationObserver {
 public:
  // classic may be null, which means no classic report; each callback tests it before forwarding.
  // The recorder owns none of the three, so they have to outlive it.
  RunRecorder(RunTables& tables, ProgressBar& progress, CalculationObserver* classic)
      : tables_(tables), progress_(progress), classic_(classic) {}

  bool started() override { return !classic_ || classic_->started(); }

  bool crossSections(const CrossSectionRecord& record) override {
    RefreshRow row;
    row.thickness = record.thickness;
    row.energy = record.energy;
    row.meanCharge = record.Qmean;
    row.reference = record.set.reference;
    // The table is written first, and a failed write skips the classic report and returns false.
    return keep(tables_.addRefresh(row)) && (!classic_ || classic_->crossSections(record));
  }

  bool step(const StepRecord& record) override {
    ThicknessRow row;
    row.thickness = record.thickness;
    row.energy = record.energy;
    std::copy_n(record.fractions.F.begin(), kElectronCounts, row.fractions.begin());
    row.QmIn = record.QmIn;
    row.QmOut = record.fractions.QmOut;
    row.configurations = record.fractions.named;
    const MeanPopulations& m = record.mean;
    row.populations = {m.y1s, m.y2s, m.y2p, m.y3s, m.y3p, m.y3d};
    row.integratorSteps = record.steps;
    // The row is kept before it is written, so rows also contains the one whose write failed. The
    // summary is made from these rows, not read back from the tables.
    rows.push_back(row);
    progress_.show(record.thickness);
    return keep(tables_.addThickness(row)) && (!classic_ || classic_->step(record));
  }

  bool finished(const CalculationEnd& end) override { return !classic_ || classic_->finished(end); }

  std::vector<ThicknessRow> rows;
  std::optional<Problem> problem;

 private:
  // Returns whether the run is still free of write problems. The answer stays false after the
  // first failure, even if a later write succeeds, because the stored problem is never cleared.
  bool keep(std::optional<Problem> failed) {
    if (failed) problem = std::move(failed);
    return !problem;
  }

  RunTables& tables_;
  ProgressBar& progress_;
  CalculationObserver* classic_;
};

// The classic report of a case into its folder, with the bare projectile's reference cross
// sections (scaled by the case's factors) in the headers as the review would show them.
struct ClassicFiles {
  ClassicFiles(const CaseInputs& inputs, const std::filesystem::path& folder, Console& console)
      : params(runParameters(inputs)) {
    // The factors must be in place before the computation on the next line, which receives the set
    // to fill in. The report comes last because it is given the finished set.
    reviewed.userFactor = inputs.userFactor;
    bareProjectileComputation(console, {})(params, reviewed);
    report = std::make_unique<ClassicReport>(console, clock, params, reviewed, folder);
  }
  SystemClock clock;
  RunParameters params;
  CrossSectionSet reviewed;
  // Declared last so that it is destroyed first, while the clock, parameters and cross sections it
  // was given still exist.
  std::unique_ptr<ClassicReport> report;
};

}  // namespace

int exitStatusOf(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kInvalidInput: return kExitInputError;
    case ProblemKind::kRefusedByModel: return kExitRefused;
    case ProblemKind::kFileProblem: return kExitFileError;
  }
  // Reached only for a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new kind lacks a case.
  return kExitInputError;
}

int exitStatusOf(const CalculationOutcome& outcome) {
  switch (outcome.status) {
    case CalculationStatus::Completed: return kExitSuccess;
    case CalculationStatus::InputsRefused:
    case CalculationStatus::TooManyElectrons:
    case CalculationStatus::StoppingRefused:
    case CalculationStatus::IonsStopped:
    case CalculationStatus::ThicknessStalled: return kExitRefused;
    case CalculationStatus::IntegrationFailed:
    case CalculationStatus::NumericalFatal: return kExitIntegrationFailure;
    // The same status as kFileProblem, so a failed write gives one exit status whether it is
    // reported as a problem or as the end of the calculation.
    case CalculationStatus::OutputFailed: return kExitFileError;
  }
  return kExitIntegrationFailure;
}

Outcome<CaseSettings> caseSettingsOf(const RunOptions& options) {
  CaseSettings file;
  // Without a case file the settings start from their defaults and the options alone describe the
  // case. When both the file and the options are wrong, the file's problem is the one reported.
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
  // Tested on the merged settings and before resolveCase, so a case with scan axes gets this
  // message rather than one about its values.
  if (given.scan.any()) {
    return problemAt(ProblemKind::kInvalidInput, options.casePath + ": [scan]", "the axes of a scan",
                     "a case without [scan] for korvel run; korvel scan runs every point of the axes");
  }
  return resolveCase(given);
}

CalculationInputs calculationInputsOf(const CaseInputs& inputs) {
  CrossSectionSet factors;
  factors.userFactor = inputs.userFactor;
  CalculationInputs calculation = calculationInputs(runParameters(inputs), factors);
  // Only the table model replaces the points; for the other models they stay as calculationInputs
  // left them.
  if (inputs.stopping.model == StoppingModel::kTable) calculation.stopping.points = inputs.stopping.points;
  return calculation;
}

CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings, std::ostream& err) {
  CaseRun run;
  RunTables tables;
  // The tables are opened before any calculation, so an unwritable folder costs no computing time.
  // The status is set as well, so that the outcome does not contradict the problem.
  if (std::optional<Problem> problem = tables.open(settings.folder, inputs.projectile.Z)) {
    run.problem = std::move(problem);
    run.outcome.status = CalculationStatus::OutputFailed;
    return run;
  }
  SilentConsole silent;
  std::unique_ptr<ClassicFiles> classic;
  // Declared ahead of the recorder, which holds a plain pointer to the report; locals are
  // destroyed in reverse order, so the report outlives its user.
  if (inputs.classic) classic = std::make_unique<ClassicFiles>(inputs, settings.folder, silent.console);
  // The target is given in mg/cm² and the recorded thicknesses are in µg/cm²: a 0.5 mg/cm² target
  // becomes 500 here, and the bar divides by 1000 again to show it.
  ProgressBar progress(err, inputs.target.thickness * 1000.0f, settings.progress);
  RunRecorder recorder(tables, progress, classic ? classic->report.get() : nullptr);
  const std::string diagnostics = (settings.folder / "messerr.fil").string();
  CalculationServices services{silent.console,
                               [&diagnostics, &inputs](int32_t index, int32_t IER, float RESULT, float ABSERR) {
                                 if (inputs.classic) logQuadratureFailure(diagnostics, index, IER, RESULT, ABSERR);
                               }};
  run.outcome = calculate(calculationInputsOf(inputs), services, recorder);
  // Copied before the status is tested, so that a table that could not be written is reported by
  // its own message and not just as a calculation that stopped.
  if (recorder.problem) run.problem = recorder.problem;
  if (run.outcome.status != CalculationStatus::Completed) return run;

  Outcome<RunSummary> summary = summarizeRun(inputs, recorder.rows, settings.equilibriumTolerance, settings.best);
  if (const Problem* problem = std::get_if<Problem>(&summary)) {
    // The status stays completed here although there is no summary, which is why a caller must
    // check the problem before using the summary.
    run.problem = *problem;
    return run;
  }
  run.summary = std::get<RunSummary>(std::move(summary));
  if (std::optional<Problem> problem = writeTextFile(settings.folder / "summary.json", summaryJson(*run.summary))) {
    run.problem = std::move(problem);
    run.outcome.status = CalculationStatus::OutputFailed;
  }
  return run;
}

PlotRequest plotRequest(const std::vector<std::string>& formats) {
  PlotRequest request;
  // A new request already contains PNG; without clearing it, asking for SVG alone would draw both.
  // The order of the names is kept, so the first recognised one becomes the default format of the
  // scripts.
  request.formats.clear();
  for (const std::string& name : formats) {
    if (const std::optional<PictureFormat> format = pictureFormat(name)) request.formats.push_back(*format);
  }
  return request;
}

int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
  Outcome<CaseInputs> resolved = caseOf(options);
  if (const Problem* problem = std::get_if<Problem>(&resolved)) {
    err << "korvel run: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }
  const CaseInputs inputs = std::get<CaseInputs>(std::move(resolved));
  // bestThickness checks the charge again, but only after the calculation; testing it here refuses
  // an impossible charge before the folder is prepared or any time is spent.
  if (options.best) {
    if (std::optional<Problem> problem = checkBestCharge(inputs.projectile.Z, *options.best)) {
      err << "korvel run: " << problem->message << "\n";
      return exitStatusOf(problem->kind);
    }
  }
  CaseRunSettings settings;
  settings.folder =
      options.outputFolder.empty() ? defaultOutputFolder(options.casePath) : std::filesystem::path(options.outputFolder);
  settings.equilibriumTolerance = options.equilibriumTolerance;
  settings.best = options.best;
  // The bar redraws itself with carriage returns, which would clutter a log, so it is shown only
  // when the error stream is a terminal.
  settings.progress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  if (std::optional<Problem> problem = prepareOutputFolder(settings.folder)) {
    err << "korvel run: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }

  const CaseRun run = calculateCase(inputs, settings, err);
  // Comes before the status test because a refused summary or a failed write carries a more exact
  // message, and a refused summary leaves the status at completed.
  if (run.problem) {
    err << "korvel run: " << run.problem->message << "\n";
    return exitStatusOf(run.problem->kind);
  }
  if (run.outcome.status != CalculationStatus::Completed) {
    err << "korvel run: the calculation stopped:\n" << run.outcome.message;
    if (!run.outcome.message.ends_with('\n')) err << "\n";
    err << "korvel run: the tables in " << settings.folder.string() << " hold the thicknesses reached before\n";
    return exitStatusOf(run.outcome);
  }
  // With no problem and a completed status, calculateCase has filled in the summary, so it can be
  // dereferenced from here on.
  for (const std::string& warning : run.summary->warnings) err << "korvel run: warning: " << warning << "\n";
  if (!options.plotFormats.empty()) {
    // getenv returns null when the variable is not set, and building a string from null is
    // undefined, so an empty search path is passed instead.
    const char* path = std::getenv("PATH");
    const PlotOutcome plots = drawPlots(settings.folder, plotRequest(options.plotFormats), path ? path : "");
    if (plots.status != PlotStatus::Drawn) err << "korvel run: warning: no pictures: " << plots.message << "\n";
  }
  if (!options.quiet) out << summaryText(*run.summary);
  return kExitSuccess;
}

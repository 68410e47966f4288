#include "analysis/case_run.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/tables.h"
#include "case/stopping_table.h"
#include "case/strings.h"
#include "driver/classic_program.h"
#include "driver/classic_report.h"
#include "driver/clock.h"
#include "input/calculation_inputs.h"
#include "text/text_format.h"

namespace {

// A console that writes nowhere: the calculation's own progress lines are not shown by a run
// of a case, which reports through its rows, its tables and its progress callback.
struct SilentConsole {
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
};

// A problem when the charge-state fractions of an output thickness do not sum to 100 %.
std::optional<Problem> fractionSumProblem(const StepRecord& record, int32_t ZP) {
  // The charges of the tables, ZP down to max(0, ZP − 28), and all electron counts the state
  // space holds: more electrons than ZP would be a negative ion.
  double shown = 0.0, all = 0.0;
  for (int32_t electrons = 0; electrons < kElectronCounts; ++electrons) {
    const auto fraction = static_cast<double>(record.fractions.F[static_cast<size_t>(electrons)]);
    all += fraction;
    if (electrons <= ZP) shown += fraction;
  }
  if (std::fabs(shown - 100.0) <= kFractionSumTolerance) return std::nullopt;
  const std::string where = "the charge-state fractions at " + shortestText(record.thickness) + " µg/cm² (" +
                            fixedText(static_cast<double>(record.energy), 3) + " MeV/u) sum to " + fixedText(shown, 3) + " %, not 100 % within " +
                            shortestText(kFractionSumTolerance) + " percentage point: ";
  const std::string why = std::fabs(all - 100.0) <= kFractionSumTolerance
                              ? fixedText(all - shown, 3) + " % of the ions carry more electrons than the atom has, "
                                "which the model gives only for ions too slow for it; a thinner target keeps them faster"
                              : "the populations are not integrated accurately enough for these inputs (smaller "
                                "tolerances, a smaller maximum step)";
  return Problem{ProblemKind::kUnsoundResult, where + why};
}

// The observer of a run of a case: the rows for the summary, the tables as the run goes (when
// there is a folder), the progress callback, the interruption, and the classic report when the
// case asks for it. An output thickness whose fractions do not sum to 100 % stops the run.
class RunRecorder final : public CalculationObserver {
 public:
  RunRecorder(RunTables* tables, const CaseRunSettings& settings, CalculationObserver* classic, int32_t ZP)
      : tables_(tables), progress_(settings.progress), interrupt_(settings.interrupt), classic_(classic), ZP_(ZP) {}

  bool started() override { return !classic_ || classic_->started(); }

  // The layer that the calculation's rows come from next, and the stopping powers it follows.
  void beginLayer(int32_t layer, const StoppingInputs& stopping) {
    layer_ = layer;
    stopping_ = &stopping;
  }

  bool crossSections(const CrossSectionRecord& record) override {
    RefreshRow row;
    row.thickness = record.thickness;
    row.layer = layer_;
    row.energy = record.energy;
    row.meanCharge = record.Qmean;
    row.reference = record.set.reference;
    refreshes.push_back(row);
    return keep(tables_ ? tables_->addRefresh(row) : std::nullopt) && (!classic_ || classic_->crossSections(record));
  }

  bool step(const StepRecord& record) override {
    if (!keep(fractionSumProblem(record, ZP_))) return false;
    ThicknessRow row;
    row.thickness = record.thickness;
    row.layer = layer_;
    row.energy = record.energy;
    row.stoppingPower = stopping_->points.empty() ? 0.0f : chordStoppingPower(stopping_->points, record.energy);
    std::copy_n(record.fractions.F.begin(), kElectronCounts, row.fractions.begin());
    row.QmIn = record.QmIn;
    row.QmOut = record.fractions.QmOut;
    row.configurations = record.fractions.named;
    const MeanPopulations& m = record.mean;
    row.populations = {m.y1s, m.y2s, m.y2p, m.y3s, m.y3p, m.y3d};
    row.integratorSteps = record.steps;
    rows.push_back(row);
    if (progress_) progress_(row.thickness);
    const bool written =
        keep(tables_ ? tables_->addThickness(row) : std::nullopt) && (!classic_ || classic_->step(record));
    if (written && interrupt_ && interrupt_()) {
      interrupted = true;
      return false;
    }
    return written;
  }

  bool finished(const CalculationEnd& end) override {
    exit = end.exit;
    return !classic_ || classic_->finished(end);
  }

  std::vector<ThicknessRow> rows;
  std::vector<RefreshRow> refreshes;
  LayerEntrance exit;  // of the layer calculated last
  std::optional<Problem> problem;
  bool interrupted = false;

 private:
  bool keep(std::optional<Problem> failed) {
    if (failed) problem = std::move(failed);
    return !problem;
  }

  RunTables* tables_;
  const std::function<void(float)>& progress_;
  const std::function<bool()>& interrupt_;
  CalculationObserver* classic_;
  int32_t ZP_;
  int32_t layer_ = 1;
  const StoppingInputs* stopping_ = nullptr;
};

// The classic report of a case into its folder, with the bare projectile's reference cross
// sections (scaled by the case's factors) in the headers as the review would show them.
struct ClassicFiles {
  ClassicFiles(const CaseInputs& inputs, const std::filesystem::path& folder, Console& console)
      : params(runParameters(inputs)) {
    reviewed.userFactor = inputs.userFactor;
    bareProjectileComputation(console, {})(params, reviewed);
    report = std::make_unique<ClassicReport>(console, clock, params, reviewed, folder);
  }
  SystemClock clock;
  RunParameters params;
  CrossSectionSet reviewed;
  std::unique_ptr<ClassicReport> report;
};

// Gives the classic files of the staging folder their places in the output folder.
std::optional<Problem> moveClassicFiles(const std::filesystem::path& folder) {
  const std::filesystem::path staging = folder / kClassicStagingFolder;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(staging, error)) {
    std::filesystem::rename(entry.path(), folder / entry.path().filename(), error);
    if (error) break;
  }
  if (!error) std::filesystem::remove(staging, error);
  if (error) return Problem{ProblemKind::kFileProblem, staging.string() + ": cannot be moved (" + error.message() + ")"};
  return std::nullopt;
}

// The files of a completed run under their own names, summary.json last.
std::optional<Problem> completeFiles(RunTables& tables, const std::filesystem::path& folder, bool classic,
                                     const RunSummary& summary) {
  if (std::optional<Problem> problem = tables.complete()) return problem;
  if (classic) {
    if (std::optional<Problem> problem = moveClassicFiles(folder)) return problem;
  }
  return writeWholeFile(folder / "summary.json", summaryJson(summary));
}

}  // namespace

CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings) {
  CaseRun run;
  const bool files = !settings.folder.empty();
  RunTables tables;
  const bool layered = inputs.layers.size() > 1;
  if (std::optional<Problem> problem =
          files ? tables.open(settings.folder, inputs.projectile.Z, layered) : std::nullopt) {
    run.problem = std::move(problem);
    run.outcome.status = CalculationStatus::OutputFailed;
    return run;
  }
  const bool classicFiles = files && inputs.classic;
  const std::filesystem::path staging = settings.folder / kClassicStagingFolder;
  std::error_code error;
  if (classicFiles && !std::filesystem::create_directory(staging, error) && error) {
    run.problem = Problem{ProblemKind::kFileProblem, staging.string() + ": cannot be made (" + error.message() + ")"};
    run.outcome.status = CalculationStatus::OutputFailed;
    return run;
  }
  SilentConsole silent;
  std::unique_ptr<ClassicFiles> classic;
  if (classicFiles) classic = std::make_unique<ClassicFiles>(inputs, staging, silent.console);
  RunRecorder recorder(files ? &tables : nullptr, settings, classic ? classic->report.get() : nullptr,
                       inputs.projectile.Z);
  const std::string diagnostics = (staging / "messerr.fil").string();
  CalculationServices services{silent.console,
                               [&diagnostics, classicFiles](int32_t index, int32_t IER, float RESULT, float ABSERR) {
                                 if (classicFiles) logQuadratureFailure(diagnostics, index, IER, RESULT, ABSERR);
                               }};
  for (size_t layer = 0; layer < inputs.layers.size(); ++layer) {
    CalculationInputs calculation = calculationInputsOf(inputs, layer);
    if (layer > 0) {
      calculation.energy = recorder.rows.back().energy;
      calculation.entrance = recorder.exit;
    }
    recorder.beginLayer(static_cast<int32_t>(layer + 1), layerStopping(inputs, layer));
    run.outcome = calculate(calculation, services, recorder);
    if (run.outcome.status != CalculationStatus::Completed) break;
  }
  run.outcome.message = fromCodePage437(run.outcome.message);
  classic.reset();  // closes the classic files
  run.rows = std::move(recorder.rows);
  run.refreshes = std::move(recorder.refreshes);
  run.interrupted = recorder.interrupted;
  if (recorder.problem) run.problem = recorder.problem;
  if (run.outcome.status != CalculationStatus::Completed || run.problem) {
    if (std::optional<Problem> problem = tables.close(); problem && !run.problem) run.problem = std::move(problem);
    return run;
  }

  Outcome<RunSummary> summary = summarizeRun(inputs, run.rows, run.refreshes, settings.equilibriumTolerance, settings.best);
  if (const Problem* problem = std::get_if<Problem>(&summary)) {
    run.problem = *problem;
    tables.close();
    return run;
  }
  run.summary = std::get<RunSummary>(std::move(summary));
  if (!files) return run;
  if (std::optional<Problem> problem = completeFiles(tables, settings.folder, inputs.classic, *run.summary)) {
    run.problem = std::move(problem);
    run.outcome.status = CalculationStatus::OutputFailed;
  }
  return run;
}

std::optional<Problem> writeTextFile(const std::filesystem::path& path, const std::string& text) {
  return writeWholeFile(path, text);
}

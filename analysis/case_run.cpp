#include "analysis/case_run.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/tables.h"
#include "driver/classic_program.h"
#include "driver/classic_report.h"
#include "driver/clock.h"
#include "input/calculation_inputs.h"

namespace {

// A console that writes nowhere: the calculation's own progress lines are not shown by a run
// of a case, which reports through its rows, its tables and its progress callback.
struct SilentConsole {
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
};

// The observer of a run of a case: the rows for the summary, the tables as the run goes, the
// progress callback, and the classic report when the case asks for it.
class RunRecorder final : public CalculationObserver {
 public:
  RunRecorder(RunTables& tables, const std::function<void(float)>& progress, CalculationObserver* classic)
      : tables_(tables), progress_(progress), classic_(classic) {}

  bool started() override { return !classic_ || classic_->started(); }

  bool crossSections(const CrossSectionRecord& record) override {
    RefreshRow row;
    row.thickness = record.thickness;
    row.energy = record.energy;
    row.meanCharge = record.Qmean;
    row.reference = record.set.reference;
    refreshes.push_back(row);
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
    rows.push_back(row);
    if (progress_) progress_(record.thickness);
    return keep(tables_.addThickness(row)) && (!classic_ || classic_->step(record));
  }

  bool finished(const CalculationEnd& end) override { return !classic_ || classic_->finished(end); }

  std::vector<ThicknessRow> rows;
  std::vector<RefreshRow> refreshes;
  std::optional<Problem> problem;

 private:
  bool keep(std::optional<Problem> failed) {
    if (failed) problem = std::move(failed);
    return !problem;
  }

  RunTables& tables_;
  const std::function<void(float)>& progress_;
  CalculationObserver* classic_;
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

}  // namespace

CaseRun calculateCase(const CaseInputs& inputs, const CaseRunSettings& settings) {
  CaseRun run;
  RunTables tables;
  if (std::optional<Problem> problem = tables.open(settings.folder, inputs.projectile.Z)) {
    run.problem = std::move(problem);
    run.outcome.status = CalculationStatus::OutputFailed;
    return run;
  }
  SilentConsole silent;
  std::unique_ptr<ClassicFiles> classic;
  if (inputs.classic) classic = std::make_unique<ClassicFiles>(inputs, settings.folder, silent.console);
  RunRecorder recorder(tables, settings.progress, classic ? classic->report.get() : nullptr);
  const std::string diagnostics = (settings.folder / "messerr.fil").string();
  CalculationServices services{silent.console,
                               [&diagnostics, &inputs](int32_t index, int32_t IER, float RESULT, float ABSERR) {
                                 if (inputs.classic) logQuadratureFailure(diagnostics, index, IER, RESULT, ABSERR);
                               }};
  run.outcome = calculate(calculationInputsOf(inputs), services, recorder);
  run.rows = std::move(recorder.rows);
  run.refreshes = std::move(recorder.refreshes);
  if (recorder.problem) run.problem = recorder.problem;
  if (run.outcome.status != CalculationStatus::Completed) return run;

  Outcome<RunSummary> summary = summarizeRun(inputs, run.rows, settings.equilibriumTolerance, settings.best);
  if (const Problem* problem = std::get_if<Problem>(&summary)) {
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

std::optional<Problem> writeTextFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text << std::flush;
  if (!file) {
    return Problem{ProblemKind::kFileProblem, path.string() + ": cannot be written"};
  }
  return std::nullopt;
}

#include "analysis/case_run.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/tables.h"
#include "case/stopping_table.h"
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

// The observer of a run of a case: the rows for the summary, the tables as the run goes (when
// there is a folder), the progress callback, the interruption, and the classic report when the
// case asks for it.
class RunRecorder final : public CalculationObserver {
 public:
  RunRecorder(RunTables* tables, const CaseRunSettings& settings, CalculationObserver* classic)
      : tables_(tables), progress_(settings.progress), interrupt_(settings.interrupt), classic_(classic) {}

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

}  // namespace

CalculationInputs calculationInputsOf(const CaseInputs& inputs, size_t layer) {
  CrossSectionSet factors;
  factors.userFactor = inputs.userFactor;
  CalculationInputs calculation = calculationInputs(runParameters(inputs, layer), factors);
  // The energy loss of the layer: its own line or table, the built-in model's table for its
  // material, or the case's; a table with every row (the classic record holds two).
  const StoppingInputs& stopping = layerStopping(inputs, layer);
  if (stopping.model == StoppingModel::kTable || stopping.model == StoppingModel::kBuiltin) {
    calculation.stopping.points = stopping.points;
  }
  const TargetInputs& target = inputs.layers[layer];
  if (target.form != TargetForm::kElement) {
    for (const TargetElement& element : target.elements) {
      calculation.targetComponents.push_back({static_cast<float>(element.Z), element.atomFraction});
    }
  }
  return calculation;
}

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
  SilentConsole silent;
  std::unique_ptr<ClassicFiles> classic;
  const bool classicFiles = files && inputs.classic;
  if (classicFiles) classic = std::make_unique<ClassicFiles>(inputs, settings.folder, silent.console);
  RunRecorder recorder(files ? &tables : nullptr, settings, classic ? classic->report.get() : nullptr);
  const std::string diagnostics = (settings.folder / "messerr.fil").string();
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
  run.rows = std::move(recorder.rows);
  run.refreshes = std::move(recorder.refreshes);
  run.interrupted = recorder.interrupted;
  if (recorder.problem) run.problem = recorder.problem;
  if (run.outcome.status != CalculationStatus::Completed) return run;

  Outcome<RunSummary> summary = summarizeRun(inputs, run.rows, run.refreshes, settings.equilibriumTolerance, settings.best);
  if (const Problem* problem = std::get_if<Problem>(&summary)) {
    run.problem = *problem;
    return run;
  }
  run.summary = std::get<RunSummary>(std::move(summary));
  if (!files) return run;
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

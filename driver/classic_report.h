#pragma once
// The classic report of a calculation: the console lines of the run (begin time, refreshes,
// every thickness reached, end and elapsed time, final energy) and the six result files.
#include "driver/calculation.h"
#include "driver/clock.h"
#include "driver/result_files.h"
#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"
#include "text/console.h"

class ClassicReport final : public CalculationObserver {
 public:
  // `params` are the reviewed inputs and report settings, `reviewed` the cross sections as the
  // review showed them; both are described in the result headers. The files are written in
  // `folder` (the working directory when empty).
  ClassicReport(Console& console, const Clock& clock, const RunParameters& params, const CrossSectionSet& reviewed,
                const std::filesystem::path& folder = {});

  bool started() override;
  bool crossSections(const CrossSectionRecord& record) override;
  bool step(const StepRecord& record) override;
  bool finished(const CalculationEnd& end) override;

 private:
  void writeElapsed(std::string_view format, const ClockReading& reading);

  Console& console_;
  const Clock& clock_;
  const RunParameters& params_;
  const CrossSectionSet& reviewed_;
  ResultFiles files_;
  ClockReading begin_;
  float beginSeconds_ = 0.0f;
};

/*
 * Runs the console program as a loop: the review fills in the parameters and cross sections, a
 * calculation runs on them while a ClassicReport observes it, and the outcome becomes a
 * ProgramEnd. A refused calculation goes back to the review as long as the console still has
 * input; other outcomes end the loop. The reference computation handed to the review has its own
 * message service and collision record on each call.
 */
#include "driver/classic_program.h"

#include <optional>
#include <string>

#include "crosssections/cross_sections.h"
#include "driver/calculation.h"
#include "driver/classic_report.h"
#include "input/calculation_inputs.h"
#include "input/review.h"
#include "ionization/model_reports.h"

namespace {

// The limit in the text, ZP-Q < 29, is the same bound as the status TooManyElectrons: 28 electrons
// are accepted, 29 are not.
void writeTooManyElectrons(Console& console) {
  const std::string stars(50, '*');
  console.writeFree({" "});
  console.writeFree({stars});
  console.writeFree({" too much electrons ..."});
  console.writeFree({" try again with ZP-Q < 29"});
  console.writeFree({stars});
  console.writeFree({" "});
}

// The thresholds 14 and 21 must agree with resultFileExists, so that the list names just the files
// that were written. With IZP = 18, KOR1420.PRN is listed and KOR2128.PRN is not.
void writeClosingLines(Console& console, int32_t IZP) {
  console.writeFree({"output data in files:"});
  console.writeFree({"  0 to  6 e- charge states    in KOR06.PRN"});
  console.writeFree({"  7 to 13 e- charge states    in KOR713.PRN"});
  if (IZP >= 14) console.writeFree({" 14 to 20 e- charge states    in KOR1420.PRN"});
  if (IZP >= 21) console.writeFree({" 21 to 28 e- charge states    in KOR2128.PRN"});
  console.writeFree({" bare,1s,2s,2p,1s²,1s2s,1s2p,1s²2s,1s²2p ions "});
  console.writeFree({" and sum of these             in KORPIED.PRN"});
  console.writeFree({" mean 1s,2s,2p,3s,3p and 3d populations"});
  console.writeFree({"                              in POPMEAN.PRN"});
  console.writeFree({"  "});
  console.writeFree({"WARNING! Next calculation will overwrite these files"});
  console.writeFree({"Think to save or rename these results ! "});
}

// Failed excitation quadratures are reported in messerr.fil of the working directory.
void logToDiagnosticsFile(int32_t index, int32_t IER, float RESULT, float ABSERR) {
  logQuadratureFailure("messerr.fil", index, IER, RESULT, ABSERR);
}

// Called only after the loop has excluded kInputsReady, so the default stands for a review that
// ended without accepted inputs.
ProgramEnd reviewEnd(int32_t status) {
  switch (status) {
    case kInputFileProblem: return ProgramEnd::InputFileProblem;
    case kInputError: return ProgramEnd::InputError;
    default: return ProgramEnd::InputsRefused;
  }
}

ProgramEnd calculationEnd(CalculationStatus status) {
  switch (status) {
    case CalculationStatus::Completed: return ProgramEnd::Completed;
    case CalculationStatus::InputsRefused:
    case CalculationStatus::TooManyElectrons: return ProgramEnd::InputsRefused;
    case CalculationStatus::StoppingRefused: return ProgramEnd::StoppingRefused;
    case CalculationStatus::IonsStopped: return ProgramEnd::IonsStopped;
    case CalculationStatus::ThicknessStalled: return ProgramEnd::ThicknessStalled;
    case CalculationStatus::IntegrationFailed: return ProgramEnd::IntegrationFailed;
    case CalculationStatus::NumericalFatal: return ProgramEnd::NumericalFatal;
    case CalculationStatus::OutputFailed: return ProgramEnd::OutputFailed;
  }
  // Reached only if status holds a value outside the enumeration; the switch itself names each
  // enumerator.
  return ProgramEnd::OutputFailed;
}

}  // namespace

ReferenceComputation bareProjectileComputation(Console& console, QuadratureFailureLog log) {
  // The console is captured by reference and must outlive the returned function; the log is copied
  // into it.
  return [&console, log](const RunParameters& p, CrossSectionSet& set) {
    NumericalMessages messages(console);
    ModelReports reports{console, messages, log};
    Collision collision;  // no electrons: the mean populations are zero
    collision.ZP = p.projectileZ;
    collision.ZT = p.targetZ;
    SubshellParameters subshells;
    computeCrossSections(p.energy, collision, subshells, set, reports);
  };
}

ProgramEnd runClassicProgram(Console& console, const Clock& clock) {
  // Declared outside the loop so that, after a refusal, the next review starts from the values of
  // the previous one.
  RunParameters params;
  params.linesPerPage = 64;
  params.fullReport = 1;
  CrossSectionSet reviewed;
  const ReferenceComputation computeReference = bareProjectileComputation(console, logToDiagnosticsFile);
  CalculationServices services{console, logToDiagnosticsFile};
  // The review runs again while the inputs are refused and there is input left to change them.
  for (;;) {
    const int32_t review = reviewInputs(params, reviewed, computeReference, console);
    if (review == kInputFileProblem) console.writeFree({"iflag=2 !! Input data file problem"});
    if (review != kInputsReady) return reviewEnd(review);
    const CalculationInputs inputs = calculationInputs(params, reviewed);
    // A new report for each pass. It keeps references to params and reviewed, which live outside
    // the loop and so outlast it.
    ClassicReport report(console, clock, params, reviewed);
    const CalculationOutcome outcome = calculate(inputs, services, report);
    if (outcome.status == CalculationStatus::TooManyElectrons) writeTooManyElectrons(console);
    const bool refused = outcome.status == CalculationStatus::InputsRefused ||
                         outcome.status == CalculationStatus::TooManyElectrons;
    // Without the test for ended input, a refusal could repeat for ever with nobody to correct the
    // values. When the input has ended, control falls through and returns InputsRefused.
    if (refused && !console.inputEnded()) continue;
    if (outcome.status == CalculationStatus::Completed) {
      writeClosingLines(console, static_cast<int32_t>(params.projectileZ));
    }
    return calculationEnd(outcome.status);
  }
}

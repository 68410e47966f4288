/*
 * Translates the kind of a problem, or the status a calculation ended with, into a process exit
 * status; several causes share one number.
 */
#include "analysis/exit_statuses.h"

#include "input/exit_status.h"

int exitStatusOf(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kInvalidInput: return kExitInputError;
    case ProblemKind::kRefusedByModel: return kExitRefused;
    case ProblemKind::kFileProblem: return kExitFileError;
    case ProblemKind::kUnsoundResult: return kExitIntegrationFailure;
  }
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
    case CalculationStatus::OutputFailed: return kExitFileError;
  }
  // Reached by a status that no case names. It must not pass for success, so it counts as an
  // integration failure, where the overload for problems falls back to an input error.
  return kExitIntegrationFailure;
}

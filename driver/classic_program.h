#pragma once
// The calculation program of the console, run without arguments in the working directory: the
// input review, the calculation with its console report and six result files, the closing
// lines.
#include "driver/clock.h"
#include "input/review.h"
#include "ionization/model_reports.h"
#include "text/console.h"

// The review's cross-section computation: the bare projectile at the energy and the ZP and ZT
// of the inputs on screen, its progress lines on `console`, failed quadratures to `log`.
ReferenceComputation bareProjectileComputation(Console& console, QuadratureFailureLog log);

// How the program ended.
enum class ProgramEnd {
  Completed,
  InputFileProblem,   // ruziri.dat could not be read or written
  InputError,         // a typed value could not be read, or the input ended where one was needed
  InputsRefused,      // refused inputs, and no more input to correct them
  StoppingRefused,    // no positive stopping power at the incident energy
  IonsStopped,        // the ions slowed below the models' lowest energy
  ThicknessStalled,   // a thickness step too small to advance the thickness
  IntegrationFailed,  // the integrator gave up
  NumericalFatal,     // a fatal numerical message
  OutputFailed,       // a result file could not be written
};

ProgramEnd runClassicProgram(Console& console, const Clock& clock);

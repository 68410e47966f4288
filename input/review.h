#pragma once
// The input review dialog of the calculation program.
#include <cstdint>
#include <functional>
#include <optional>

#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"
#include "text/console.h"

// The input status the dialog hands back.
inline constexpr int32_t kInputsReady = 1;       // the inputs are reviewed and written back
inline constexpr int32_t kInputFileProblem = 2;  // the parameter file could not be read or written
inline constexpr int32_t kInputError = 3;        // a new value could not be read (message written)
inline constexpr int32_t kInputsRefused = 4;     // refused inputs, and no more input to correct them

// The cross-section computation the review has run for the inputs on screen: refills the
// reference and working values of the set at params.energy (its user factors all 1).
using ReferenceComputation = std::function<void(const RunParameters& params, CrossSectionSet& set)>;

// Reads ruziri.dat, lets the user review and change every input, asks for the stopping-power
// correction, has the bare projectile's reference cross sections computed and shows them,
// takes the user's replacements as factors and writes the file back; the whole exchange goes
// through `console`. Returns kInputsReady with the reviewed record (maxThickness in mg/cm², as
// in the file), or the status that ended the dialog.
int32_t reviewInputs(RunParameters& params, CrossSectionSet& set, const ReferenceComputation& compute,
                     Console& console);

// The factor that scales the kept reference value of an entry to the user's value; none when
// the kept value is 0 (no factor can be formed) or the ratio is not a finite number.
std::optional<float> replacementFactor(float value, float kept);

#pragma once
// The input review dialog of the calculation program.
#include <cstdint>
#include <optional>

#include "crosssections/cross_section_set.h"
#include "input/run_parameters.h"
#include "ionization/collision.h"
#include "ionization/subshell_parameters.h"

inline constexpr int32_t kInputsReady = 1;
inline constexpr int32_t kInputFileProblem = 2;

// Reads ruziri.dat, lets the user review and change every input, asks for the stopping-power
// correction, computes and shows the bare projectile's reference cross sections (resetting
// collision.mean to zeros and the θ values to 1 first), takes the user's replacements as
// factors and writes the file back. Returns kInputsReady with maxThickness in µg/cm², or
// kInputFileProblem when the file could not be read or written.
int32_t reviewInputs(RunParameters& params, Collision& collision, SubshellParameters& subshells,
                     CrossSectionSet& set);

// The factor that scales the kept reference value of an entry to the user's value; none when
// the kept value is 0 (no factor can be formed) or the ratio is not a finite number.
std::optional<float> replacementFactor(float value, float kept);

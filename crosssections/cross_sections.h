#pragma once
// Computation of the cross-section set at the current energy.
#include "crosssections/cross_section_set.h"
#include "ionization/collision.h"
#include "ionization/subshell_parameters.h"

// Sets collision.energy = energy, writes the headline and the progress lines on the console,
// runs the ionization, capture and excitation models, applies the saturation and screening
// corrections and the user factors, and refills `reference` and the working values of `set`
// (its userFactor is read, never written). Leaves the groups' Z and θ in `subshells`.
void computeCrossSections(float energy, Collision& collision, SubshellParameters& subshells,
                          CrossSectionSet& set);

// Rebuilds the working values from the reference entries (capture = MEC + REC, ionization =
// ionization + excitation to n > 3, excitations copied).
void rebuildWorkingValues(CrossSectionSet& set);

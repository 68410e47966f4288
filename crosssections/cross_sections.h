#pragma once
// Computation of the cross-section set at the current energy.
#include <array>
#include <vector>

#include "ionization/collision.h"
#include "ionization/model_reports.h"
#include "ionization/subshell_parameters.h"
#include "kinetics/cross_section_set.h"

// Sets collision.energy = energy, writes the headline and the progress lines on the console,
// runs the ionization, capture and excitation models, applies the saturation and screening
// corrections and the user factors, and refills `reference` and the working values of `set`
// (its userFactor is read, never written). Leaves the groups' Z and θ in `subshells`.
void computeCrossSections(float energy, Collision& collision, SubshellParameters& subshells,
                          CrossSectionSet& set, ModelReports& reports);

// The set of a target of several elements: the model values computed for each component's ZT
// in turn (collision.ZT is left at the last one), summed as Σ xᵢ σᵢ in the components' order, then
// the user factors and the working values. A single component of fraction 1 gives the bits of
// computeCrossSections for its ZT.
void computeCompoundCrossSections(float energy, const std::vector<TargetAtoms>& components, Collision& collision,
                                  SubshellParameters& subshells, CrossSectionSet& set, ModelReports& reports);

// The "saturation" and screening-plus-antiscreening factors of shells n = 1, 2, 3 at the
// projectile velocity v (atomic units): Fi for ionization, Fe for excitation.
struct CorrectionFactors {
  std::array<float, 3> ionization{};  // Fi(1), Fi(2), Fi(3)
  std::array<float, 3> excitation{};  // Fe(1), Fe(2), Fe(3)
};
CorrectionFactors correctionFactors(float ZP, float ZT, float v);

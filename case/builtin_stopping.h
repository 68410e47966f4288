#pragma once
// The built-in stopping model as a case uses it: the model's case of an ion in a target of
// elements, its range and exit energy along the chords of its table, and the stopping table the
// calculation follows, in the float rows it reads.
#include <optional>
#include <string_view>
#include <vector>

#include "input/calculation_inputs.h"
#include "stopping/energy_loss.h"

// The names of the ion's charge in the Bethe branch, as the case file and the options write
// them: "pierce-blann", "hubert", "bare".
const char* effectiveChargeName(EffectiveCharge charge);
inline constexpr const char* kEffectiveChargeNames = "\"pierce-blann\" (the default), \"hubert\" or \"bare\"";
std::optional<EffectiveCharge> effectiveChargeNamed(std::string_view name);

// The model's case of a projectile (atomic number, mass in u) in a target of elements with their
// mass fractions (one element: {{Z, 1}}); none for what the model does not take (see
// stoppingCase).
std::optional<StoppingCase> builtinStoppingCase(int32_t projectileZ, double projectileMass,
                                                const std::vector<TargetComponent>& target, EffectiveCharge charge);

// What the built-in model gives the run of a case, from one table of the model's rows at 100 per
// decade from its lowest energy up to the incident one, integrated along its chords as the
// calculation follows them (dE/dx = −S/A with S the chord between two rows):
// - the CSDA range at the incident energy, mg/cm² (within about 1e-4 of csdaRange);
// - the energy after the thickness, none when the ions stop inside it;
// - the rows the calculation follows, float, from the last row below nine tenths of the exit
//   energy (a margin for the calculation's float steps) up to the incident energy.
struct BuiltinStopping {
  double range = 0.0;
  std::optional<double> exitEnergy;
  std::vector<StoppingPoint> table;
};

// An incident energy at or below the model's lowest has no range (and no exit energy through a
// thickness above 0). None for an incident energy that is not positive or above
// kHighestStoppingEnergy, or a thickness that is negative or not finite.
std::optional<BuiltinStopping> builtinStopping(const StoppingCase& stoppingCase, double incidentEnergy,
                                               double thickness);

// The model's rows from its lowest energy up to the incident one, float, for a layer whose
// entrance energy only the calculation knows (it lies below the incident energy).
std::vector<StoppingPoint> wholeStoppingTable(const StoppingCase& stoppingCase, double incidentEnergy);

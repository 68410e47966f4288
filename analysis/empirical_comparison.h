#pragma once
// The empirical equilibrium charges beside a run's answers: the fitted formulas that apply to the
// projectile and the target at the energy with which the ions leave the target, the band their
// mean charges span, and the warning when the model's equilibrium mean charge lies more than
// half a charge outside that band.
#include <string>

#include "case/case.h"
#include "empirical/equilibrium_charge.h"

// How far (charges) the model's equilibrium mean charge may lie outside the band unremarked.
inline constexpr double kLargestBandDistance = 0.5;

struct EmpiricalComparison {
  double energy = 0.0;  // MeV/u at which the formulas are evaluated: the exit energy (a float of the run)
  TargetPhase phase = TargetPhase::solid;
  EmpiricalCharges charges;
};

// The band as text: "34.36 to 34.83", or "42.53" when one formula gives it.
std::string bandText(const ChargeBand& band);

// The formulas of the case's projectile and target at the exit energy (MeV/u).
EmpiricalComparison empiricalComparison(const CaseInputs& inputs, float exitEnergy);

// The warning when the model's equilibrium mean charge lies more than kLargestBandDistance
// outside the band, saying which to trust there: the formulas when the model is outside its own
// range (`modelWarned`: a validity warning applies), the model otherwise, whose subshell rates
// hold for fast ions with few electrons, where the fits, made to the mean charges of all ions,
// scatter by more. A run that has not reached equilibrium is judged only when its exit mean
// charge has already passed the band on its way from the incident charge: the mean charge
// moves from the incident one towards equilibrium, so the equilibrium lies beyond the band too.
// Empty when no warning applies.
std::string empiricalBandWarning(double modelMean, int32_t incidentCharge, bool equilibriumReached,
                                 const EmpiricalComparison& comparison, bool modelWarned);

#pragma once
// The terms of the stopping model for a checked ion and target element, E in MeV/u and stopping
// powers of the whole ion in MeV/(mg/cm²).
#include "stopping/element_data.h"
#include "stopping/stopping_power.h"

// Velocity of an ion of E MeV/u: γ = 1 + E/(u c²), β, and v/v0 = β/α.
struct Speed {
  double gamma;
  double beta2;
  double beta;
  double v;  // in units of the Bohr velocity
};
Speed speedAt(double E);

// Effective charge z of the Bethe branch.
double pierceBlannCharge(int Z1, double v);
double hubertCharge(int Z1, int Z2, double E);
double betheCharge(EffectiveCharge charge, int Z1, int Z2, double E);

// (Z1 γ_HI)², the squared effective charge that scales proton stopping at the same velocity.
double scaledProtonChargeSquared(int Z1, double E);

// Relativistic Bethe stopping of a charge z, with the shell, Barkas, Lindhard–Sørensen and
// density-effect terms.
double betheStopping(double z, const ElementData& target, double E);

// Proton stopping: the ICRU 49 fit up to 2 MeV/u, above it Bethe with a join factor that fades.
double protonStopping(const ElementData& target, double E);

// The energies between which the scaled-proton branch hands over to the Bethe branch.
struct BlendWindow {
  double low;
  double high;
};
BlendWindow blendWindow(int Z1);

double electronicStopping(int Z1, const ElementData& target, double E, EffectiveCharge charge);

// ZBL universal nuclear stopping of an ion of Z1, A1 u.
double nuclearStopping(int Z1, double A1, const ElementData& target, double E);

// Stopping power of a checked case at an energy within the model's range (Bragg's rule).
StoppingPower caseStopping(const StoppingCase& stoppingCase, double E);

#pragma once
// The integrand of the excitation quadratures.
#include <cstdint>

// Form-factor terms Ft(x) of the excitation integrand, x = q/Z.
enum class ExcitationTransition {
  k1sTo2s, k1sTo2p, k1sTo3s, k1sTo3p, k1sTo3d, k1sToShellN,
  k2sTo3s, k2sTo3p, k2sTo3d, k2pTo3s, k2pTo3p, k2pTo3d, k2sToShell4, k2pToShell4,
  k3sToShell4, k3pToShell4, k3dToShell4,
  k2sTo2p, k3sTo3p, k3pTo3d,
};

// What the integrand reads besides its argument: the quadrature hands it a pointer to this
// record, which the driver of the transition fills before the call.
struct ExcitationIntegrandParameters {
  ExcitationTransition transition = ExcitationTransition::k1sTo2s;
  int32_t n = 2;    // final shell of k1sToShellN
  float Z = 1.0f;   // reference charge of the driver: q = Z·x
  float A = 0.0f;   // target screening momentum, 1.13·ZT^(1/3)
  float B = 0.0f;   // antiscreening factor
  float ZT = 1.0f;  // target atomic number
};
// Ft(x)·G(x) of the current transition, evaluated in double and returned in float, with
// G = (q²/(q² + A²))² + B·(1 − (A²/(A² + q²))²)/ZT.
// USERDATA points to the ExcitationIntegrandParameters of the quadrature.
float excitationIntegrand(float& x, void* USERDATA);

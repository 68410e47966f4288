/*
 * Derives γ, β², β and v in turn, so zero energy gives zero velocity.
 */
#include "kinetics/kinematics.h"

#include <cmath>

Kinematics kinematics(float energyPerNucleon) {
  Kinematics k;
  k.gamma = 1.0f + energyPerNucleon / 931.5f;
  k.betaSquared = 1.0f - 1.0f / (k.gamma * k.gamma);
  k.beta = std::sqrt(k.betaSquared);
  k.v = kLightSpeed * k.beta;
  return k;
}

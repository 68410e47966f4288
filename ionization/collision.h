#pragma once
// The projectile–target pair at the current energy, as every cross-section model reads it.
#include "kinetics/populations.h"

struct Collision {
  float ZP = 0.0f;      // projectile atomic number
  float ZT = 0.0f;      // target atomic number
  float energy = 0.0f;  // current energy, MeV/u
  MeanPopulations mean; // mean populations of the ions inside the target
};

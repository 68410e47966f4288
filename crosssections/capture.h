#pragma once
// Electron capture from the target into the projectile's shells (10⁻²⁰ cm²).
#include <array>
#include <cstdint>

#include "ionization/collision.h"

// Mechanical capture into the n = 1, 2, 3 shells, summed over the target's K, L, M shells.
std::array<float, 3> mecCapture(const Collision& collision);
// Radiative capture into 1s, 2s, 2p.
std::array<float, 3> recCapture(const Collision& collision);

// The target's K, L, M shells as mechanical capture sees them: how many take part, their
// electrons and their screened charges divided by the principal number.
struct TargetShells {
  int32_t count = 0;
  std::array<float, 3> electrons{};
  std::array<float, 3> charge{};
};
TargetShells targetShells(float ZT);

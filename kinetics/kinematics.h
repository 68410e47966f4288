#pragma once
// Relativistic kinematics of the projectile at an energy per nucleon, shared by every model.

// γ = 1 + E/931.5, β² = 1 − 1/γ², β, and the velocity v = 137.036·β in atomic units.
struct Kinematics {
  float gamma;
  float betaSquared;
  float beta;
  float v;
};

// The speed of light in atomic units.
inline constexpr float kLightSpeed = 137.036f;

Kinematics kinematics(float energyPerNucleon);

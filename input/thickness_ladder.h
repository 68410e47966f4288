#pragma once
// The output thicknesses of a run: the minimum step at the start of the target, then a ladder
// of intervals that widen with the thickness, capped by the maximum step (µg/cm²).
#include <cstdint>

// Thickness increment after the thickness X just reached.
float thicknessStep(float X, float minStep, float maxStep);

// The next output thickness after X, clamped to tmax.
float nextThickness(float X, float minStep, float maxStep, float tmax);

// The first output thickness beyond X on the ladder that starts at minStep, X finite: where the
// ladder of a target goes on after a layer boundary at X.
float ladderThicknessAfter(float X, float minStep, float maxStep);

// The steps of the standard ladder: those of the shipped parameter file (µg/cm²).
inline constexpr float kStandardMinStep = 1.0f;
inline constexpr float kStandardMaxStep = 1000.0f;

// The most output thicknesses a run may have.
inline constexpr int32_t kMostOutputThicknesses = 1000000;

// How the ladder from minStep to tmax ends in single precision: the number of output
// thicknesses, or a step that does not advance the thickness it is added to.
struct LadderWalk {
  int32_t thicknesses = 0;  // counted up to kMostOutputThicknesses + 1
  bool stalls = false;      // a step too small to change the thickness
  float stalledAt = 0.0f;   // the thickness it would not leave
};
LadderWalk walkLadder(float minStep, float maxStep, float tmax);

#include "input/thickness_ladder.h"

#include <algorithm>
#include <array>

namespace {

// Output intervals beyond the start of the target: below each thickness, the step used;
// beyond the last rung the step is 5000.
struct LadderRung {
  float below;
  float step;
};
// Sorted by rising limit, because the first rung above X wins.
constexpr std::array<LadderRung, 15> kLadder = {{
    {1.4999f, 0.05f}, {1.9999f, 0.1f}, {4.9999f, 0.2f}, {14.999f, 0.5f}, {19.99f, 1.0f}, {49.99f, 2.0f},
    {149.99f, 5.0f}, {199.99f, 10.0f}, {499.99f, 20.0f}, {1499.9f, 50.0f}, {1999.0f, 100.0f},
    {4999.0f, 200.0f}, {14999.0f, 500.0f}, {19999.0f, 1000.0f}, {49999.0f, 2000.0f},
}};

}  // namespace

float thicknessStep(float X, float minStep, float maxStep) {
  const float firstStepLimit = 20.0f * minStep;
  // With minStep = 0.02 the limit is 0.4, so X = 0.3 advances by 0.02, not by the 0.05 of the
  // first rung.
  if (X < firstStepLimit || X <= 0.2f) return minStep;
  for (const LadderRung& rung : kLadder) {
    if (X < rung.below) return std::min(maxStep, rung.step);
  }
  return std::min(maxStep, 5000.0f);
}

float nextThickness(float X, float minStep, float maxStep, float tmax) {
  const float next = X + thicknessStep(X, minStep, maxStep);
  return next > tmax ? tmax : next;
}

float ladderThicknessAfter(float X, float minStep, float maxStep) {
  float next = minStep;
  for (int32_t walked = 0; !(next > X); ++walked) {
    const float after = next + thicknessStep(next, minStep, maxStep);
    // A ladder that stalls below X, or is too long to walk, goes on from X itself.
    if (!(after > next) || walked > kMostOutputThicknesses) return X + thicknessStep(X, minStep, maxStep);
    next = after;
  }
  return next;
}

LadderWalk walkLadder(float minStep, float maxStep, float tmax) {
  LadderWalk walk;
  float X = minStep;
  for (walk.thicknesses = 1; X < tmax && walk.thicknesses <= kMostOutputThicknesses; ++walk.thicknesses) {
    const float next = nextThickness(X, minStep, maxStep, tmax);
    // Negated so that a NaN also stops the walk; at X = 16777216 a step of 0.5 is lost in
    // rounding.
    if (!(next > X)) {
      walk.stalls = true;
      walk.stalledAt = X;
      return walk;
    }
    X = next;
  }
  return walk;
}

#pragma once
// The collision record the capture tests hand to the models: the populations they read are
// y1s and the shell sums y2 and y3.
#include "ionization/collision.h"

inline Collision collisionOf(float ZP, float y1s, float y2, float y3, float ZT, float E) {
  Collision c;
  c.ZP = ZP;
  c.ZT = ZT;
  c.energy = E;
  c.mean.y1s = y1s;
  c.mean.y2 = y2;
  c.mean.y3 = y3;
  return c;
}

#pragma once
// Configuration codes of the n = 1,2 block, the initial vector, mean populations and the
// charge-state fractions after the target.
#include <cstdint>

#include "kinetics/populations.h"

// Configuration codes are 100·n2p + 10·n2s + n1s; the table of the 63 codes in position order
// is a compile-time constant.
// Position 1..63 of a valid code; 0 for any other code.
int32_t configPosition(int32_t code);
int32_t configN2p(int32_t position);
int32_t configN2s(int32_t position, int32_t n2p);
int32_t configN1s(int32_t position, int32_t n2p, int32_t n2s);

// Sets the cleared vector for an ion carrying Ne electrons (0 <= Ne <= 28); any other Ne has
// no configuration and leaves the vector untouched.
void initPopulations(PopulationVector& Y, int32_t Ne);
void computeMeanPopulations(const PopulationVector& Y, MeanPopulations& mean);
// Charge-state fractions with K- and L-shell relaxation outside the target, Qm out and the
// named-configuration percentages.
void computeChargeFractions(const PopulationVector& Y, float ZP, float omegaK, ChargeFractions& out);

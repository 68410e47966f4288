#pragma once
// Rate constants per µg/cm² and per electron–vacancy pair, the radiative and Auger rates, and
// the fluorescence yields.
#include <cstdint>

#include "kinetics/cross_section_set.h"

struct RateConstants {
  float cap1s = 0, cap2s = 0, cap2p = 0, cap3s = 0, cap3p = 0, cap3d = 0;  // per vacancy
  float ion1s = 0, ion2s = 0, ion2p = 0, ion3s = 0, ion3p = 0, ion3d = 0;  // per electron
  float exc1s2s = 0, exc1s2p = 0, exc1s3s = 0, exc1s3p = 0, exc1s3d = 0;   // per pair
  float exc2s3s = 0, exc2s3p = 0, exc2s3d = 0, exc2p3s = 0, exc2p3p = 0, exc2p3d = 0;
  float exc2s2p = 0, exc3s3p = 0, exc3p3d = 0;
  float rad2p1s = 0;
  float dex3s2p = 0, dex3p1s = 0, dex3p2s = 0, dex3d2p = 0;
  float augKLL = 0, augKLM = 0, augLMM = 0;
  float omegaK = 0, omegaL = 0;  // K- and L-shell fluorescence yields
};

// Ground-state occupations of the neutral atom beyond 1s².
struct NeutralOccupations {
  int32_t A2s = 0, A2p = 0, A3s = 0, A3p = 0, A3d = 0, A2 = 0, A3 = 0;
};

// Radiative and Auger rates before the density factor.
struct DecayRates {
  float r2p1s = 0, r3s2p = 0, r3p = 0, r3d2p = 0;
  float aKLL = 0, aKLM = 0, aLMM = 0;
};

// The yield tables cover the elements 1..kHeaviestTabulatedElement.
inline constexpr int32_t kHeaviestTabulatedElement = 92;

// omegaK and omegaL of element INT(ZP) (1..92); both 0 for an element outside the tables.
void lookupYields(float ZP, RateConstants& rates);
NeutralOccupations neutralOccupations(int32_t IZP);
// Unscaled decay rates for the charge Zr at energy E (MeV/u), AT and density (g/cm³).
DecayRates decayRates(float Zr, float E, float AT, float density, const NeutralOccupations& atom,
                      const RateConstants& yields);
// Turns the freshly computed working cross sections and the decay rates into rate constants
// with the density factor dens = 0.006023 / AT. Keeps omegaK and omegaL.
void scaleRateConstants(float dens, const CrossSectionSet& set, const DecayRates& decay,
                        RateConstants& rates);

#pragma once
// The inputs of a run as kept in the parameter file ruziri.dat.
#include <cstdint>

struct RunParameters {
  float projectileCharge = 0.0f;  // incident charge q
  float projectileZ = 0.0f;       // ZP
  float projectileMass = 0.0f;    // AP, u
  float targetZ = 0.0f;           // ZT
  float targetMass = 0.0f;        // AT, u
  float energy = 0.0f;            // incident energy, MeV/u
  float targetDensity = 0.0f;     // g/cm³
  float maxThickness = 0.0f;      // mg/cm² in the file and the review; µg/cm² after the review
  float E1 = 0.0f, S1 = 0.0f;     // stopping-power point: MeV/u, MeV/(mg/cm²)
  float E2 = 0.0f, S2 = 0.0f;
  int32_t stoppingCorrection = 0; // 1: follow the energy loss, 0: not
  float minStep = 0.0f;           // µg/cm²
  float maxStep = 0.0f;           // µg/cm²
  float erel = 0.0f;              // relative tolerance of the populations
  float erabs = 0.0f;             // absolute threshold of the populations
  int32_t fullReport = 0;         // 1: full paginated report, 0: short report
  int32_t linesPerPage = 0;
};

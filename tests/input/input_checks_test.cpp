#include "input/input_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "text/console.h"

namespace {

// Iron on carbon with the stopping-power correction on: accepted by both checks.
RunParameters ironOnCarbon() {
  RunParameters p;
  p.projectileCharge = 20.0f;
  p.projectileZ = 26.0f;
  p.projectileMass = 56.0f;
  p.targetZ = 6.0f;
  p.targetMass = 12.01f;
  p.energy = 20.0f;
  p.targetDensity = 2.25f;
  p.maxThickness = 100.0f;
  p.E1 = 10.0f;
  p.S1 = 4.0f;
  p.E2 = 30.0f;
  p.S2 = 2.0f;
  p.stoppingCorrection = 1;
  p.minStep = 0.25f;
  p.maxStep = 1000.0f;
  p.erel = 0.0001f;
  p.erabs = 0.000001f;
  return p;
}

// The checks of the inputs of a parameter-file record, on a console the test reads.
class InputChecks : public ::testing::Test {
 protected:
  bool modelAccepts(const RunParameters& p) { return modelInputsAcceptable(calculationInputs(p, {}), console_); }
  bool runAccepts(const RunParameters& p) { return runInputsAcceptable(calculationInputs(p, {}), console_); }
  std::string consoleText() const { return out_.str(); }

  std::istringstream in_;
  std::ostringstream out_;
  Console console_{in_, out_};
};

const std::string kStars = "**************************************************";

TEST_F(InputChecks, AcceptableInputsPassSilently) {
  EXPECT_TRUE(modelAccepts(ironOnCarbon()));
  EXPECT_TRUE(runAccepts(ironOnCarbon()));
  RunParameters p = ironOnCarbon();
  p.projectileCharge = p.projectileZ;  // a bare projectile
  p.projectileZ = 92.9f;               // INT(ZP) = 92
  EXPECT_TRUE(runAccepts(p));
  EXPECT_EQ(consoleText(), "");
}

TEST_F(InputChecks, ARefusalNamesTheValueInAFramedBlock) {
  RunParameters p = ironOnCarbon();
  p.energy = 0.0f;
  EXPECT_FALSE(runAccepts(p));
  EXPECT_EQ(consoleText(), " \r\n" + kStars +
                               "\r\n incident energy (MeV/u) =   0.000000E+00 : it must be at least 0.01"
                               "\r\n try again with corrected values\r\n" +
                               kStars + "\r\n ");
}

TEST_F(InputChecks, EachValueTheFormulasCannotTakeIsRefused) {
  struct Case {
    const char* what;
    std::function<void(RunParameters&)> change;
    bool refusedByModels;  // also refused before the review computes cross sections
    std::string line;
  };
  const Case cases[] = {
      {"ZP below 1", [](RunParameters& p) { p.projectileZ = 0.9f; p.projectileCharge = 0.0f; }, true,
       " projectile atomic number ZP =   9.000000E-01 : INT(ZP) must be 1 to 92"},
      {"ZP above 92", [](RunParameters& p) { p.projectileZ = 93.0f; }, true,
       " projectile atomic number ZP =      93.000000 : INT(ZP) must be 1 to 92"},
      {"energy negative", [](RunParameters& p) { p.energy = -1.0f; }, true,
       " incident energy (MeV/u) =      -1.000000 : it must be at least 0.01"},
      {"energy below the models' range", [](RunParameters& p) { p.energy = 0.009f; }, true,
       " incident energy (MeV/u) =   9.000000E-03 : it must be at least 0.01"},
      {"ZT zero", [](RunParameters& p) { p.targetZ = 0.0f; }, true,
       " target atomic number ZT =   0.000000E+00 : it must be above 0 and at most 92"},
      {"ZT above 92", [](RunParameters& p) { p.targetZ = 93.0f; }, true,
       " target atomic number ZT =      93.000000 : it must be above 0 and at most 92"},
      {"AT zero", [](RunParameters& p) { p.targetMass = 0.0f; }, true,
       " target atomic mass =   0.000000E+00 : it must be positive"},
      {"density zero", [](RunParameters& p) { p.targetDensity = 0.0f; }, true,
       " target density (g/cm3) =   0.000000E+00 : it must be positive"},
      {"charge above ZP", [](RunParameters& p) { p.projectileCharge = 27.0f; }, false,
       " incident charge =      27.000000 : it must not exceed ZP =      26.000000"},
      {"AP zero", [](RunParameters& p) { p.projectileMass = 0.0f; }, false,
       " projectile mass =   0.000000E+00 : it must be positive"},
      {"minimum step zero", [](RunParameters& p) { p.minStep = 0.0f; }, false,
       " minimum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"},
      {"maximum step negative", [](RunParameters& p) { p.maxStep = -5.0f; }, false,
       " maximum step (\xE6g/cm\xFD) =      -5.000000 : it must be positive"},
      {"E1 = E2", [](RunParameters& p) { p.E2 = p.E1; }, false,
       " stopping power points: E1 =      10.000000 equals E2 : they must differ"},
      {"S1 = S2", [](RunParameters& p) { p.S2 = p.S1; }, false,
       " stopping power points: S1 =       4.000000 equals S2 : they must differ"},
      {"no stopping power at the incident energy", [](RunParameters& p) { p.energy = 50.0f; }, false,
       " stopping power at the incident energy =   0.000000E+00 : it must not be 0"},
  };
  for (const Case& c : cases) {
    RunParameters p = ironOnCarbon();
    c.change(p);
    out_.str("");
    EXPECT_FALSE(runAccepts(p)) << c.what;
    EXPECT_NE(consoleText().find("\r\n" + c.line + "\r\n"), std::string::npos) << c.what << consoleText();
    out_.str("");
    EXPECT_EQ(modelAccepts(p), !c.refusedByModels) << c.what;
    EXPECT_EQ(consoleText().find(c.line) != std::string::npos, c.refusedByModels) << c.what;
  }
}

TEST_F(InputChecks, DegenerateStoppingPointsAreRefusedOnlyWithTheCorrectionOn) {
  RunParameters p = ironOnCarbon();
  p.E2 = p.E1;
  p.S2 = p.S1;
  p.stoppingCorrection = 0;
  EXPECT_TRUE(runAccepts(p));
}

TEST_F(InputChecks, EveryProblemIsListedInOneBlock) {
  RunParameters p = ironOnCarbon();
  p.minStep = 0.0f;
  p.maxStep = 0.0f;
  EXPECT_FALSE(runAccepts(p));
  EXPECT_EQ(consoleText(), " \r\n" + kStars +
                               "\r\n minimum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"
                               "\r\n maximum step (\xE6g/cm\xFD) =   0.000000E+00 : it must be positive"
                               "\r\n try again with corrected values\r\n" +
                               kStars + "\r\n ");
}

}  // namespace

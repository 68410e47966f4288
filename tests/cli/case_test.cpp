/*
 * Follows a case from its TOML text to the parameters of a run, and every refusal on the way to
 * its exact message. parseCase or readCaseFile turns text into CaseSettings, withOverrides lays
 * command options over them, resolveCase fills defaults and checks them to give CaseInputs or a
 * Problem, and runParameters derives what the calculation takes. The helpers wrap these stages:
 * inputsOf expects success, problemOf expects a refusal from either stage. Expected inputs are
 * built by hand in minimalInputs and then adjusted. Many expected messages count lines from the
 * end of kMinimalCase, so its length is part of the tests.
 */
#include "case/case.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "case/builtin_stopping.h"
#include "case/case_file.h"
#include "cli/case_template.h"
#include "case/elements.h"
#include "input/parameter_file.h"
#include "tests/support/element_target.h"
#include "tests/support/outcome.h"
#include "tests/support/program_folder.h"

namespace {

constexpr const char* kMinimalCase =
    "[projectile]\n"
    "element = \"Kr\"\n"
    "charge = 26\n"
    "energy = 20.0\n"
    "[target]\n"
    "element = \"C\"\n"
    "thickness = 5.0\n";

// Stops after the reader, so the settings hold what the text gave and no defaults yet; tests put
// options over them before resolving.
CaseSettings settingsOf(const std::string& text) { return valueOf(parseCase(text, "case.toml", "cases")); }

// The problem that a case text gives, from the reader or from the resolution.
Problem problemOf(const std::string& text) {
  auto parsed = parseCase(text, "case.toml", "cases");
  // A problem of the reader ends the case here, since there are no settings to resolve. Callers
  // need not know which of the two stages refuses a text.
  if (const Problem* problem = std::get_if<Problem>(&parsed)) {
    return *problem;
  }
  auto resolved = resolveCase(std::get<CaseSettings>(parsed));
  if (const Problem* problem = std::get_if<Problem>(&resolved)) {
    return *problem;
  }
  // Records the failure without leaving the calling test. The empty Problem returned below lets
  // the caller's own comparisons run and fail as well, so a table of cases goes on to its next
  // row.
  ADD_FAILURE() << "no problem in:\n" << text;
  return {};
}

CaseInputs inputsOf(const CaseSettings& settings) { return valueOf(resolveCase(settings)); }

// The built-in model's stopping of the case's projectile through its one layer, as the case and
// as the layer's table.
void withBuiltinStopping(CaseInputs& inputs, EffectiveCharge charge = EffectiveCharge::kPierceBlann) {
  // Energy, mass and thickness are read from the inputs as they stand. Call this after they are
  // final: a test that changes one of them has to call it again, or the expected table belongs to
  // the old values. The case must be one the model can answer, with the ion leaving the layer,
  // because the results are used directly.
  const TargetInputs& layer = inputs.layers.front();
  // The mass is widened from the single-precision value in the inputs and not taken from the
  // element table, so that the model starts from the same number that the resolved case holds.
  const auto stoppingCase = builtinStoppingCase(inputs.projectile.Z, static_cast<double>(inputs.projectile.mass),
                                                stoppingTarget(layer), charge);
  const auto builtin = builtinStopping(*stoppingCase, static_cast<double>(inputs.projectile.energy),
                                       static_cast<double>(layer.thickness));
  // The case as a whole gets the model, its charge and the range but no points; the table goes to
  // the layer. Equality with resolved inputs depends on this split.
  inputs.stopping = StoppingInputs{StoppingModel::kBuiltin, {}, "", charge, builtin->range};
  inputs.layers.front().stopping = StoppingInputs{StoppingModel::kBuiltin, builtin->table, "", charge, builtin->range};
}

// Writes out by hand what kMinimalCase should resolve to. What the text leaves open is filled in
// here: the mass of Kr is that of its isotope in the element table, and carbon gets 12.011 u and
// 2.26 g/cm³. Fields not set keep the defaults of CaseInputs. The stopping comes last because it
// is computed from the rest.
CaseInputs minimalInputs() {
  CaseInputs inputs;
  inputs.projectile = {36, 26, static_cast<float>(elementByZ(36)->isotopeMass), 20.0f};
  inputs.layers = {elementTarget(6, 12.011f, 2.26f, 5.0f)};
  withBuiltinStopping(inputs);
  return inputs;
}

TEST(CaseFile, FillsTheDefaultsOfAMinimalCase) {
  // Compares the inputs as a whole, so a default that changes in the resolution shows here without
  // a check of its own.
  EXPECT_EQ(inputsOf(settingsOf(kMinimalCase)), minimalInputs());
}

// The defaults of the steps and tolerances are those of the shipped parameter file.
TEST(CaseFile, StepAndToleranceDefaultsAreThoseOfTheShippedParameterFile) {
  // The path is joined from adjacent string literals, so the build has to define KORVEL_SOURCE_DIR
  // as a quoted string.
  const auto shipped = readParameterFile(KORVEL_SOURCE_DIR "/data/ruziri.dat").params;
  ASSERT_TRUE(shipped.has_value());
  EXPECT_EQ(shipped->minStep, kDefaultMinStep);
  EXPECT_EQ(shipped->maxStep, kDefaultMaxStep);
  EXPECT_EQ(shipped->erel, kDefaultRelative);
  EXPECT_EQ(shipped->erabs, kDefaultAbsolute);
  EXPECT_EQ(shipped->linesPerPage, kLinesPerPage);
}

TEST(CaseFile, TakesEveryKey) {
  // z and element may stand together because they agree, 54 and Xe; the table of problems below
  // has the pair that does not. Each value differs from the minimal case, so a key that was
  // ignored would show.
  const CaseInputs inputs = inputsOf(settingsOf(
      "[projectile]\nz = 54\nelement = \"xe\"\ncharge = 40\nmass = 131.29\nenergy = 50\n"
      "[target]\nz = 10\nmass = 20.18\ndensity = 0.9\nthickness = 0.25\n"
      "[steps]\nmin = 0.5\nmax = 200.0\n"
      "[tolerance]\nrelative = 1e-5\nabsolute = 1e-8\n"
      "[stopping]\npoints = [[40.0, 12.5], [50, 11]]\n"
      "[cross_sections]\n\"1s IONIZATION\" = 1.2\n\"3p -> 3d excitation\" = 0\n"
      "[output]\nclassic = true\nfull_report = false\n"));
  EXPECT_EQ(inputs.projectile, (ProjectileInputs{54, 40, 131.29f, 50.0f}));
  EXPECT_EQ(inputs.layers, (std::vector<TargetInputs>{elementTarget(10, 20.18f, 0.9f, 0.25f)}));
  EXPECT_EQ(inputs.minStep, 0.5f);
  EXPECT_EQ(inputs.maxStep, 200.0f);
  EXPECT_EQ(inputs.erel, 1e-5f);
  EXPECT_EQ(inputs.erabs, 1e-8f);
  // No model is named in the text: giving two points is what selects this one.
  EXPECT_EQ(inputs.stopping.model, StoppingModel::kTwoPoints);
  EXPECT_EQ(inputs.stopping.points, (std::vector<StoppingPoint>{{40.0f, 12.5f}, {50.0f, 11.0f}}));
  // Starts from the default factors and changes two, so the comparison also shows that the other
  // entries stayed as they were. "1s IONIZATION" finds its entry in any letter case, and a factor
  // of 0 is accepted.
  std::array<float, kReferenceEntries> factors = CrossSectionSet{}.userFactor;
  factors[12] = 1.2f;
  factors[37] = 0.0f;
  EXPECT_EQ(inputs.userFactor, factors);
  EXPECT_TRUE(inputs.classic);
  EXPECT_FALSE(inputs.fullReport);

  // Flattens the inputs into the form the calculation reads: the one layer's thickness becomes the
  // maximum thickness, the two points become E1, S1 and E2, S2, and switches become 0 or 1.
  const RunParameters params = runParameters(inputs);
  EXPECT_EQ(params.projectileZ, 54.0f);
  EXPECT_EQ(params.projectileCharge, 40.0f);
  EXPECT_EQ(params.maxThickness, 0.25f);
  EXPECT_EQ(params.stoppingCorrection, 1);
  EXPECT_EQ(params.E1, 40.0f);
  EXPECT_EQ(params.S2, 11.0f);
  EXPECT_EQ(params.fullReport, 0);
}

TEST(CaseFile, TheTemplateHoldsEveryKeyAndReadsAsTheShippedCaseWithItsDefaults) {
  const std::string text = caseTemplate();
  // As it stands the template must mean the same as the minimal case, so the values it shows for
  // optional keys have to equal the defaults. Changing a default means changing the template too.
  EXPECT_EQ(inputsOf(settingsOf(text)), minimalInputs());
  for (const char* key : {"element", "z = 36", "charge", "mass", "energy", "density", "thickness", "min", "max",
                          "relative", "absolute", "model = \"builtin\"", "charge = \"pierce-blann\"", "points",
                          "table", "\"3p -> 3d excitation\" = 1.0", "classic", "full_report", "# [scan]"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  // The scan's axes close the template, commented out; uncommented they read as a scan.
  std::istringstream lines(text.substr(text.find("# [scan]")));
  std::string scan;
  // Takes off the two characters of the comment mark. This relies on the block reaching to the end
  // of the template with at least two characters on each line; a blank line would make substr
  // throw.
  for (std::string line; std::getline(lines, line);) scan += line.substr(2) + "\n";
  const CaseSettings axes = settingsOf(scan);
  ASSERT_TRUE(axes.scan.energy && axes.scan.target && axes.scan.charge && axes.scan.thickness) << scan;
  // The axes are still the text as written; splitting lists and ranges into values is left to
  // scanAxes.
  EXPECT_EQ(axes.scan.energy->value, "10,20,50");
  EXPECT_EQ(axes.scan.target->value, "C,Al,Au");
  EXPECT_EQ(axes.scan.charge->value, "24:28");
}

// An option replaces the file's value; naming another element drops the file's mass and
// density of that body, which belonged to the file's element.
TEST(CaseFile, OptionsOverrideTheFile) {
  // The two lines fall into [target], the last section of the minimal case, so they are the mass
  // and density of the file's carbon.
  CaseSettings file = settingsOf(std::string(kMinimalCase) + "mass = 12.0\ndensity = 3.5\n");
  CaseSettings sameTarget;
  // "c" names the element the file already has, so 12.0 u and 3.5 g/cm³ survive the override.
  sameTarget.target.element = Given<std::string>{"c", "--target"};
  sameTarget.energy = Given<float>{30.0f, "--energy"};
  CaseInputs expected = minimalInputs();
  expected.projectile.energy = 30.0f;
  expected.layers[0].mass = 12.0f;
  expected.layers[0].density = 3.5f;
  // The energy is now 30 MeV/u, so the stopping that minimalInputs computed for 20 has to be
  // computed again.
  withBuiltinStopping(expected);
  EXPECT_EQ(inputsOf(withOverrides(file, sameTarget)), expected);

  CaseSettings otherTarget;
  // Gold is another element, so the file's mass and density give way to 196.97 u and 19.32 g/cm³
  // from the element table. The thickness of 5 is not tied to the element and stays.
  otherTarget.target.z = Given<int32_t>{79, "--target"};
  expected = minimalInputs();
  expected.layers = {elementTarget(79, 196.97f, 19.32f, 5.0f)};
  withBuiltinStopping(expected);
  EXPECT_EQ(inputsOf(withOverrides(file, otherTarget)), expected);
}

// The energy loss is the built-in model's unless switched off or replaced by points or a table;
// its table runs from below the exit energy up to the incident one.
TEST(CaseFile, StoppingComesFromTheBuiltinModelByDefault) {
  const std::string m = kMinimalCase;
  const CaseInputs builtin = inputsOf(settingsOf(m));
  // A reference into builtin, used until the end of the test, so builtin has to outlive these
  // checks.
  const std::vector<StoppingPoint>& table = builtin.layers[0].stopping.points;
  // Ends the test if the table is too short, since the lines below read its first and last rows.
  ASSERT_GT(table.size(), 2u);
  EXPECT_EQ(table.back().energy, 20.0f);
  // The energies must rise strictly. A repeated energy would leave a segment of zero width, over
  // which no stopping power can be interpolated.
  for (size_t i = 1; i < table.size(); ++i) EXPECT_GT(table[i].energy, table[i - 1].energy);
  // Kr at 20 MeV/u leaves 5 mg/cm² of carbon at about 18.6 MeV/u: the table reaches below 0.9 of it.
  EXPECT_LT(table.front().energy, 0.9f * 18.5f);
  // Together with the line above this confines the lowest energy to between about 15.9 and 16.65
  // MeV/u, so the table goes some way below the exit energy but does not run down to the model's
  // lowest.
  EXPECT_GT(table.front().energy, 0.85f * 18.7f);
  EXPECT_NEAR(*builtin.stopping.range, 49.15, 0.01);
  const RunParameters params = runParameters(builtin);  // the table's top segment
  // The incident energy is the table's last row, so the segment that holds it ends there, and E2
  // and S2 are that row.
  EXPECT_EQ((std::array{params.E2, params.S2}), (std::array{table.back().energy, table.back().stoppingPower}));
  EXPECT_EQ(params.stoppingCorrection, 1);

  const CaseInputs hubert = inputsOf(settingsOf(m + "[stopping]\ncharge = \"Hubert\"\n"));
  // The expectation is a copy of the result in which only the stopping is computed anew, so the
  // equality tests the stopping. The check after it makes sure that the other charge really gives
  // another table.
  CaseInputs expected = hubert;
  withBuiltinStopping(expected, EffectiveCharge::kHubert);
  EXPECT_EQ(hubert, expected);
  EXPECT_NE(hubert.layers[0].stopping.points, table);

  const CaseInputs off = inputsOf(settingsOf(m + "[stopping]\nmodel = \"off\"\n"));
  // Switched off, both the case and its layer hold a default StoppingInputs, with no points and no
  // range, and the run gets a stopping correction of 0.
  EXPECT_EQ(off.stopping, StoppingInputs{});
  EXPECT_EQ(off.layers[0].stopping, StoppingInputs{});
  EXPECT_EQ(runParameters(off).stoppingCorrection, 0);
}

// In a stack each layer takes the model's table for its material from the energy it enters with;
// after a layer of its own stopping powers, from the incident energy down to the model's lowest.
TEST(CaseFile, EachLayerOfAStackTakesTheModelsTableForItsMaterial) {
  const std::string beam = "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n";
  const std::string carbon = "[[layer]]\nelement = \"C\"\nthickness = 5\n";
  const std::string gold = "[[layer]]\nelement = \"Au\"\nthickness = 10\n";
  const CaseInputs stack = inputsOf(settingsOf(beam + carbon + gold));
  ASSERT_EQ(stack.layers.size(), 2u);
  const std::vector<StoppingPoint>& inCarbon = stack.layers[0].stopping.points;
  const std::vector<StoppingPoint>& inGold = stack.layers[1].stopping.points;
  EXPECT_EQ(stack.layers[1].stopping.model, StoppingModel::kBuiltin);
  EXPECT_NEAR(inGold.back().energy, 18.52f, 0.01f);  // the exit energy of the carbon
  // The carbon table reaches below the energy at which the ions leave the carbon, so the top of
  // the gold table lies inside it.
  EXPECT_GT(inGold.back().energy, inCarbon.front().energy);
  EXPECT_GT(inGold.back().stoppingPower, 0.0f);
  // The range kept for the whole case is that of the first layer, which the beam enters with its
  // full energy.
  EXPECT_EQ(stack.stopping.range, stack.layers[0].stopping.range);

  const std::string ownLine = "stopping = {points = [[15.0, 31.0], [25.0, 21.5]]}\n";
  // The line has to stand between the two layers: it is a key of the table above it, and after
  // gold it would belong to the second layer.
  const CaseInputs afterOwn = inputsOf(settingsOf(beam + carbon + ownLine + gold));
  EXPECT_EQ(afterOwn.layers[0].stopping.model, StoppingModel::kTwoPoints);
  // The model does not carry an energy through a layer with its own stopping. The gold table
  // therefore covers what may arrive, from 20 MeV/u at the top down to 0.01.
  EXPECT_EQ(afterOwn.layers[1].stopping.points.back().energy, 20.0f);
  EXPECT_EQ(afterOwn.layers[1].stopping.points.front().energy, 0.01f);

  // The thickness is measured against the range at the energy left after the carbon, 18.52 MeV/u,
  // and not at the incident 20. The message has to name the second layer and that energy.
  const Problem beyond = problemOf(beam + carbon + "[[layer]]\nelement = \"Au\"\nthickness = 200\n");
  EXPECT_EQ(beyond.kind, ProblemKind::kRefusedByModel);
  EXPECT_NE(beyond.message.find("layer[2].thickness: found 200 mg/cm², beyond the range of Kr at 18.52"),
            std::string::npos)
      << beyond.message;
  EXPECT_NE(beyond.message.find("in layer 2, Gold,"), std::string::npos) << beyond.message;
}

// Options that say where the stopping comes from replace the file's source; the file's charge of
// the model goes with it unless the options keep the built-in model.
TEST(CaseFile, StoppingOptionsReplaceTheFilesSource) {
  const std::string m = kMinimalCase;
  // One file text, one set of options laid over it, and the model and charge that must come out.
  struct Override {
    const char* what;
    std::string file;
    CaseSettings options;
    StoppingModel model;
    EffectiveCharge charge;
  };
  CaseSettings off, builtin, table, bare;
  // Each of the four sets fills one field and leaves the others empty, so what changes in the
  // result comes from that field and from what withOverrides drops because of it.
  off.stoppingModel = Given<std::string>{"off", "--stopping"};
  builtin.stoppingModel = Given<std::string>{"builtin", "--stopping"};
  table.stoppingPoints = Given<std::array<StoppingPoint, 2>>{{{{15.0f, 31.0f}, {25.0f, 21.5f}}}, "--stopping-points"};
  bare.stoppingCharge = Given<std::string>{"bare", "--stopping-charge"};
  // In the first row the file's charge has to go: a charge beside a model that is off is refused
  // as invalid input, so keeping it would turn a valid option into a problem. Naming the built-in
  // model keeps the charge, and a charge given alone replaces the file's without touching the
  // model.
  const Override overrides[] = {
      {"off over a charge", m + "[stopping]\ncharge = \"hubert\"\n", off, StoppingModel::kOff,
       EffectiveCharge::kPierceBlann},
      {"builtin keeps the charge", m + "[stopping]\ncharge = \"hubert\"\n", builtin, StoppingModel::kBuiltin,
       EffectiveCharge::kHubert},
      {"points over off", m + "[stopping]\nmodel = \"off\"\n", table, StoppingModel::kTwoPoints,
       EffectiveCharge::kPierceBlann},
      {"a charge over the file's", m + "[stopping]\ncharge = \"hubert\"\n", bare, StoppingModel::kBuiltin,
       EffectiveCharge::kBare},
  };
  for (const Override& o : overrides) {
    SCOPED_TRACE(o.what);
    const CaseInputs inputs = inputsOf(withOverrides(settingsOf(o.file), o.options));
    EXPECT_EQ(inputs.stopping.model, o.model);
    EXPECT_EQ(inputs.stopping.charge, o.charge);
  }
}

// A fixture for the tests that need real files. It hands its own name prefix to the base class,
// whose folder_ holds the case and its table.
class CaseFolder : public ProgramFolder {
 protected:
  CaseFolder() : ProgramFolder("korvel-cli-case-") {}
};

TEST_F(CaseFolder, ReadsAStoppingTableBesideTheCaseFile) {
  // The table is named without a folder and both files are written side by side, so it is found
  // only if the name is taken relative to the case file.
  writeBytes(folder_ / "case.toml", std::string(kMinimalCase) + "[stopping]\ntable = \"s.dat\"\n");
  // One small table covers the accepted layouts: a comment line, an empty line, values parted by a
  // space, a comma or a tab, and a line end with a carriage return. Three rows have to remain.
  writeBytes(folder_ / "s.dat", "# E S\n10 30.5\n\n15.0,25\r\n25\t20\n");
  auto settings = readCaseFile(folder_ / "case.toml");
  ASSERT_TRUE(std::holds_alternative<CaseSettings>(settings));
  const CaseInputs inputs = inputsOf(std::get<CaseSettings>(settings));
  EXPECT_EQ(inputs.stopping.model, StoppingModel::kTable);
  EXPECT_EQ(inputs.stopping.points,
            (std::vector<StoppingPoint>{{10.0f, 30.5f}, {15.0f, 25.0f}, {25.0f, 20.0f}}));
  const RunParameters params = runParameters(inputs);  // 20 MeV/u lies in the segment 15..25
  EXPECT_EQ((std::array{params.E1, params.S1, params.E2, params.S2}), (std::array{15.0f, 25.0f, 25.0f, 20.0f}));

  writeBytes(folder_ / "s.dat", "10 30\n9 31\n");
  const auto unsorted = resolveCase(std::get<CaseSettings>(readCaseFile(folder_ / "case.toml")));
  ASSERT_TRUE(std::holds_alternative<Problem>(unsorted));
  EXPECT_EQ(std::get<Problem>(unsorted).message,
            (folder_ / "s.dat").string() + ":2: found the energy 9 after 10; accepted: energies that rise from row to row");
}

TEST(CaseFile, FilesThatCannotBeReadAreFileProblems) {
  const auto missingCase = readCaseFile("/nonexistent/case.toml");
  ASSERT_TRUE(std::holds_alternative<Problem>(missingCase));
  EXPECT_EQ(std::get<Problem>(missingCase).kind, ProblemKind::kFileProblem);
  EXPECT_EQ(std::get<Problem>(missingCase).message, "/nonexistent/case.toml: the case file cannot be read");

  // "cases", the third argument that the helpers give to parseCase, is put before the table's
  // name, which is why the message shows cases/none.dat. The message starts with the place of the
  // key in the case, so both files are named.
  const Problem missingTable = problemOf(std::string(kMinimalCase) + "[stopping]\ntable = \"none.dat\"\n");
  EXPECT_EQ(missingTable.kind, ProblemKind::kFileProblem);
  EXPECT_EQ(missingTable.message,
            "case.toml:9:9: stopping.table: cases/none.dat: the stopping-power table cannot be read");
}

// A row of the table below. The message is compared in full, so rewording one in the program means
// changing its row here.
struct ProblemCase {
  const char* what;
  std::string text;
  ProblemKind kind;
  std::string message;
};

// Each kind of problem names the key, what was found and what is accepted; what the file
// cannot say is invalid input, what the calculation cannot take is refused by the model.
TEST(CaseFile, ProblemsNameTheKeyWhatWasFoundAndWhatIsAccepted) {
  const std::string m = kMinimalCase;
  // Rows that begin with m count their lines from 8; the others are whole texts that count from 1.
  // Several of those stop after [projectile]: the fault they test has to be reported before
  // anything is said about the sections that are missing, so the order of the checks is tested
  // too.
  const ProblemCase cases[] = {
      {"unknown section", m + "[beam]\nenergy = 3\n", ProblemKind::kInvalidInput,
       "case.toml:8:2: beam: found a section or key that a case does not have; accepted: the sections "
       "[projectile], [target] or [[layer]], [steps], [tolerance], [stopping], [cross_sections], [output], [scan]"},
      {"unknown key", "[projectile]\nenergie = 20\n", ProblemKind::kInvalidInput,
       "case.toml:2:1: projectile.energie: found a key that [projectile] does not have (did you mean energy?); "
       "accepted: the keys element, z, charge, mass, energy"},
      {"misspelt section", m + "[targt]\nthickness = 3\n", ProblemKind::kInvalidInput,
       "case.toml:8:2: targt: found a section or key that a case does not have (did you mean target?); accepted: the "
       "sections [projectile], [target] or [[layer]], [steps], [tolerance], [stopping], [cross_sections], [output], "
       "[scan]"},
      {"misspelt cross section", m + "[cross_sections]\n\"1s ionisation\" = 2\n", ProblemKind::kInvalidInput,
       "case.toml:9:1: cross_sections.\"1s ionisation\": found a name that is not a reference entry (did you mean "
       "\"1s Ionization\"?); accepted: the 38 entry names of the input review, such as \"1s Ionization\" or \"2p -> "
       "3d excitation\""},
      {"section as a value", "steps = 3\n" + m, ProblemKind::kInvalidInput,
       "case.toml:1:1: steps: found 3; accepted: the sections [projectile], [target] or [[layer]], [steps], [tolerance], "
       "[stopping], [cross_sections], [output], [scan]"},
      {"text for a number", "[projectile]\nenergy = \"20\"\n", ProblemKind::kInvalidInput,
       "case.toml:2:10: projectile.energy: found the text \"20\"; accepted: the incident energy in MeV/u, a number"},
      {"fraction for a whole number", "[projectile]\ncharge = 26.5\n", ProblemKind::kInvalidInput,
       "case.toml:2:10: projectile.charge: found 26.5; accepted: the incident charge, a whole number"},
      {"number for a boolean", m + "[output]\nclassic = 1\n", ProblemKind::kInvalidInput,
       "case.toml:9:11: output.classic: found 1; accepted: true or false"},
      {"infinite number", m + "[steps]\nmax = inf\n", ProblemKind::kInvalidInput,
       "case.toml:9:7: steps.max: found inf; accepted: a number in µg/cm², or a text of a number and one of the units mg/cm2, ug/cm2, g/cm2"},
      {"one stopping point", m + "[stopping]\npoints = [[1, 2]]\n", ProblemKind::kInvalidInput,
       "case.toml:9:10: stopping.points: found an array of 1 values; accepted: two points [[E1, S1], [E2, S2]], "
       "energies in MeV/u and stopping powers in MeV/(mg/cm²)"},
      {"points and table", m + "[stopping]\npoints = [[1, 2], [3, 4]]\ntable = \"s.dat\"\n",
       ProblemKind::kInvalidInput,
       "case.toml:10:9: stopping.table: found a second source of stopping powers beside case.toml:9:10: "
       "stopping.points; accepted: one of points, table and model (the model is replaced by points or a table)"},
      {"model and table", m + "[stopping]\ntable = \"s.dat\"\nmodel = \"builtin\"\n", ProblemKind::kInvalidInput,
       "case.toml:10:9: stopping.model: found a second source of stopping powers beside case.toml:9:9: "
       "stopping.table; accepted: one of points, table and model (the model is replaced by points or a table)"},
      {"unknown model", m + "[stopping]\nmodel = \"tables\"\n", ProblemKind::kInvalidInput,
       "case.toml:9:9: stopping.model: found \"tables\"; accepted: \"builtin\" (the default) or \"off\""},
      {"unknown charge", m + "[stopping]\ncharge = \"zbl\"\n", ProblemKind::kInvalidInput,
       "case.toml:9:10: stopping.charge: found \"zbl\"; accepted: \"pierce-blann\" (the default), \"hubert\" or "
       "\"bare\""},
      {"charge with the model off", m + "[stopping]\nmodel = \"off\"\ncharge = \"bare\"\n", ProblemKind::kInvalidInput,
       "case.toml:10:10: stopping.charge: found a charge of the built-in model where the model does not apply; "
       "accepted: stopping.charge only with the built-in model (no points, no table, model not \"off\")"},
      {"thicker than the range", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n[target]\nelement = "
       "\"C\"\nthickness = 60\n", ProblemKind::kRefusedByModel,
       "case.toml:7:13: target.thickness: found 60 mg/cm², beyond the range of Kr at 20 MeV/u in Carbon, 49.15 mg/cm² "
       "(the ions stop inside the target); accepted: a thickness below the range"},
      {"above the model's energies", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 1500\n[target]\n"
       "element = \"C\"\nthickness = 1\n", ProblemKind::kRefusedByModel,
       "case.toml:4:10: projectile.energy: found 1500 MeV/u with the built-in stopping model; accepted: an energy up "
       "to 1000 MeV/u, as far as the model reaches; above it give [stopping] points or a table, or switch the "
       "energy loss off (model = \"off\", --stopping off)"},
      {"unknown cross section", m + "[cross_sections]\n\"1s capture\" = 2\n", ProblemKind::kInvalidInput,
       "case.toml:9:1: cross_sections.\"1s capture\": found a name that is not a reference entry; accepted: the 38 "
       "entry names of the input review, such as \"1s Ionization\" or \"2p -> 3d excitation\""},
      {"cross section twice", m + "[cross_sections]\n\"1s REC\" = 2\n\"1S rec\" = 3\n", ProblemKind::kInvalidInput,
       "case.toml:10:1: cross_sections.\"1S rec\": found a second scale factor for \"1s REC\"; accepted: one factor "
       "per entry"},
      {"negative factor", m + "[cross_sections]\n\"2p REC\" = -1\n", ProblemKind::kInvalidInput,
       "case.toml:9:12: cross_sections.\"2p REC\": found -1; accepted: a scale factor of 0 or more (1 keeps the "
       "computed cross section)"},
      {"zero tolerance", m + "[tolerance]\nrelative = 0\n", ProblemKind::kInvalidInput,
       "case.toml:9:12: tolerance.relative: found 0; accepted: 1.2e-07 to 0.001 (single precision reaches no smaller "
       "relative error; above 0.001 the fractions no longer sum to 100 %)"},
      {"loose absolute tolerance", m + "[tolerance]\nabsolute = 0.1\n", ProblemKind::kInvalidInput,
       "case.toml:9:12: tolerance.absolute: found 0.1; accepted: 0 to 0.001 (above it the fractions no longer sum to "
       "100 %)"},
      {"a character outside ASCII as a key", m + "\xC2\xB5 = 3\n", ProblemKind::kInvalidInput,
       "case.toml:8:1: found a character outside ASCII outside quotes; accepted: other characters only in double-quoted "
       "strings and comments (a key such as \"µ\" in quotes)"},
      {"a superscript after a value", m + "density = 2 \xC2\xB2\n", ProblemKind::kInvalidInput,
       "case.toml:8:13: found a character outside ASCII outside quotes; accepted: other characters only in double-quoted "
       "strings and comments (a key such as \"µ\" in quotes)"},
      {"a header that begins with =", "# µg/cm² \"\n[ [=x]]\n", ProblemKind::kInvalidInput,
       "case.toml:2:3: found a table header that begins with '='; accepted: a table header such as [target]"},
      {"minimum step above the maximum", m + "[steps]\nmin = 20\nmax = 10\n", ProblemKind::kInvalidInput,
       "case.toml:9:7: steps.min: found a minimum step of 20 above the maximum step of 10 µg/cm²; accepted: a "
       "minimum step at most the maximum step"},
      {"minimum step above the target", m + "[steps]\nmin = 6000\nmax = 6000\n", ProblemKind::kRefusedByModel,
       "case.toml:7:13: target.thickness: found 5000 µg/cm²; accepted: a thickness of at least the smallest step, "
       "6000 µg/cm²: the first output thickness lies one smallest step into the target"},
      {"a ladder of too many steps", m + "[steps]\nmin = 1e-5\nmax = 1e-5\n", ProblemKind::kRefusedByModel,
       "case.toml: the calculation refuses it: maximum step (µg/cm²) = 1.000000E-05 : the run would take more than "
       "1000000 steps to the maximum thickness; it must be at least 5.200000E-03"},
      {"unknown element", "[projectile]\nelement = \"Kt\"\n", ProblemKind::kInvalidInput,
       "case.toml:2:11: projectile.element: found \"Kt\"; accepted: the symbol of an element from H to U"},
      {"element and z disagree", "[projectile]\nelement = \"Kr\"\nz = 54\n", ProblemKind::kInvalidInput,
       "case.toml:3:5: projectile.z: found 54 beside projectile.element \"Kr\"; accepted: the atomic number of that "
       "element (36), or only one of the two"},
      {"no projectile", "[target]\nelement = \"C\"\n", ProblemKind::kInvalidInput,
       "case.toml: projectile.element: found nothing; accepted: an element symbol (\"Kr\"), or its atomic number as "
       "projectile.z"},
      {"no charge", "[projectile]\nelement = \"Kr\"\nenergy = 20\n[target]\nelement = \"C\"\nthickness = 5\n",
       ProblemKind::kInvalidInput,
       "case.toml: projectile.charge: found nothing; accepted: the incident charge, a whole number from 8 to 36 (the "
       "model follows at most 28 electrons)"},
      {"no density of a gas", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n[target]\nelement = "
       "\"Ne\"\nthickness = 5\n", ProblemKind::kInvalidInput,
       "case.toml: target.density: found nothing; accepted: the density in g/cm³ (the element table has none for Neon)"},
      {"no thickness", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n[target]\nelement = \"C\"\n",
       ProblemKind::kInvalidInput,
       "case.toml: target.thickness: found nothing; accepted: the target thickness in mg/cm², above 0 and at most "
       "1e+04, or with its unit (\"20 mg/cm2\", \"88 um\")"},
      {"atomic number above uranium", "[projectile]\nz = 93\n", ProblemKind::kRefusedByModel,
       "case.toml:2:5: projectile.z: found 93; accepted: an atomic number from 1 to 92"},
      {"more than 28 electrons", "[projectile]\nelement = \"Kr\"\ncharge = 5\nenergy = 20\n",
       ProblemKind::kRefusedByModel,
       "case.toml:3:10: projectile.charge: found 5, which leaves 31 electrons on Kr; accepted: a charge from 8 to 36 "
       "(the model follows at most 28 electrons)"},
      {"charge above Z", "[projectile]\nelement = \"C\"\ncharge = 7\n", ProblemKind::kRefusedByModel,
       "case.toml:3:10: projectile.charge: found 7; accepted: a charge from 0 to 6"},
      {"charge above Z of a heavy projectile", "[projectile]\nelement = \"Kr\"\ncharge = 40\n", ProblemKind::kRefusedByModel,
       "case.toml:3:10: projectile.charge: found 40; accepted: a charge from 8 to 36 (the model follows at most 28 "
       "electrons)"},
      {"energy too low", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 0.005\n", ProblemKind::kRefusedByModel,
       "case.toml:4:10: projectile.energy: found 0.005; accepted: an energy of 0.01 MeV/u (the lowest the "
       "cross-section models take) to 1e+05 MeV/u (above it the single-precision kinematics lose their digits)"},
      {"energy too high", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 1e30\n", ProblemKind::kRefusedByModel,
       "case.toml:4:10: projectile.energy: found 1e+30; accepted: an energy of 0.01 MeV/u (the lowest the "
       "cross-section models take) to 1e+05 MeV/u (above it the single-precision kinematics lose their digits)"},
      {"a mass lighter than any atom", m + "mass = 1e-7\n", ProblemKind::kRefusedByModel,
       "case.toml:8:8: target.mass: found 1e-07; accepted: a mass of 1 to 300 u"},
      {"a thickness beyond any range", "[projectile]\nz = 36\ncharge = 26\nenergy = 20\n[target]\nelement = \"C\"\nthickness = 1e6\n", ProblemKind::kRefusedByModel,
       "case.toml:7:13: target.thickness: found 1e+06; accepted: a thickness above 0 and at most 1e+04 mg/cm² (10 "
       "g/cm², beyond the range of any ion the model takes)"},
      {"zero density", m + "density = 0\n", ProblemKind::kRefusedByModel,
       "case.toml:8:11: target.density: found 0; accepted: a density of 1e-10 g/cm³ (a rarefied gas) to 30 g/cm³ (the "
       "densest element, osmium, has 22.6)"},
      {"negative step", m + "[steps]\nmin = -1\n", ProblemKind::kRefusedByModel,
       "case.toml:9:7: steps.min: found -1; accepted: a positive step in µg/cm²"},
      {"equal stopping powers", m + "[stopping]\npoints = [[15, 30], [25, 30]]\n", ProblemKind::kRefusedByModel,
       "case.toml:9:10: stopping.points: found [[15, 30], [25, 30]]; accepted: two points that differ in energy and "
       "in stopping power"},
      {"no stopping at the incident energy", m + "[stopping]\npoints = [[10, 10], [30, -10]]\n",
       ProblemKind::kRefusedByModel,
       "case.toml:9:10: stopping.points: found [[10, 10], [30, -10]]; accepted: two points of energies above 0 and at "
       "most 1e+05 MeV/u, stopping powers of 1e-06 to 1000 MeV/(mg/cm²)"},
      {"no stopping at the incident energy", m + "[stopping]\npoints = [[25, 2], [30, 4]]\n",
       ProblemKind::kRefusedByModel,
       "case.toml:9:10: stopping.points: found [[25, 2], [30, 4]], whose line gives a stopping power of 0 "
       "MeV/(mg/cm²) at the incident energy; accepted: points whose line gives 1e-06 to 1000 "
       "MeV/(mg/cm²) at the incident energy"},
  };
  // Some rows depend on values derived from the case. Kr with Z = 36 and at most 28 electrons
  // needs a charge of at least 8, and the target's 5 mg/cm² are 5000 µg/cm², less than a smallest
  // step of 6000. The line through [25, 2] and [30, 4] rises by 0.4 per MeV/u, so at the incident
  // 20 MeV/u it gives 2 - 5 × 0.4 = 0, which no ion can be slowed by.
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Problem problem = problemOf(c.text);
    // A check that does not end the test, so one wrong row does not hide the rows after it.
    EXPECT_EQ(problem.kind, c.kind);
    EXPECT_EQ(problem.message, c.message);
  }
}

TEST(CaseFile, SyntaxErrorsGiveTheirLineAndColumn) {
  const Problem problem = problemOf("[projectile]\nelement = Kr\n");
  EXPECT_EQ(problem.kind, ProblemKind::kInvalidInput);
  // The words in the parentheses come from the TOML reader, so the test fixes what surrounds them:
  // the place, where the unquoted Kr starts in column 11, and the closing advice.
  EXPECT_EQ(problem.message.rfind("case.toml:2:11: found a TOML syntax error (", 0), 0u) << problem.message;
  EXPECT_NE(problem.message.find("; accepted: a case file in TOML syntax"), std::string::npos);
}

}  // namespace

// Texts that reached undefined paths of the TOML reader (each found by fuzz_case_file): the
// reader gets the case in ASCII only, so each is refused as invalid input with its place.
TEST(CaseFile, CharactersOutsideAsciiNeverReachTheTomlReader) {
  // The texts put such characters, or a broken sequence, into literal strings, multi-line strings,
  // escapes, keys and headers. One literal is split before "ep" because a hexadecimal escape takes
  // in every hexadecimal digit that follows, and the e would become part of \xBD.
  for (const char* text : {"a=1'\xC2\xB5\n", "a=0.\"\xC2\xB5\"\n", "a = \"\"\"\\\xC2\xB5\"\"\"\n",
                           "a = \"\"\"x\\ \n\n  \xC2\xB5\"\"\"\nb = \"\\ \xC3\xB5\"\n", "[\"a\"\"\xC2\xB5\"]\n",
                           "ato .a = 0x0c=\"4e\xEF\xBB\xBD" "ep\x7F" "oee", "a = '\xC2\xB5'\n", "a = \"\xC2\"\n"}) {
    const Problem problem = problemOf(text);
    EXPECT_EQ(problem.kind, ProblemKind::kInvalidInput) << text;
    // Asks only that a place in the case is named, since the wording differs with the position of
    // the character.
    EXPECT_EQ(problem.message.rfind("case.toml:", 0), 0u) << text << "\n" << problem.message;
  }
  // The column is that of the character itself: a, =, 0, the point and the quote fill the first
  // five.
  EXPECT_EQ(problemOf("a=0.\"\xC2\xB5\"\n").message.rfind("case.toml:1:6: found a character outside ASCII outside", 0), 0u);
  // In double-quoted strings and comments they are read as they stand.
  const Problem named = problemOf(std::string(kMinimalCase) + "# µg/cm²\n[cross_sections]\n\"µ² µ\" = 2\n");
  EXPECT_EQ(named.message.rfind("case.toml:10:1: cross_sections.\"µ² µ\": found a name that is not a reference entry", 0), 0u)
      << named.message;
}

// Keys of many parts (each a table inside the one before, built and freed recursively by the
// reader) and deep nesting are refused, however long the file.
TEST(CaseFile, DeepNestingIsRefusedBeforeTheReaderRecursesIntoIt) {
  // Makes a key of 400001 parts, far deeper than a call stack could follow at one or more calls
  // per part.
  std::string dotted = "a";
  for (int part = 0; part < 400000; ++part) dotted += ".a";
  // The same depth in five places: a table header, a key, a key inside an inline table, nested
  // arrays, and an inline table inside an array that began on the line before. The last one needs
  // the check to keep track across line ends.
  const std::string texts[] = {"[" + dotted + "]\n", dotted + " = 1\n", "a = {" + dotted + " = 1}\n",
                               "a = " + std::string(400000, '[') + "\n", "a = [\n{" + dotted + " = 1}]\n"};
  for (const std::string& text : texts) {
    // The limit has to apply before the text is parsed. A reader that recursed into it could
    // exhaust the stack and end the whole test program instead of failing one check.
    const Problem problem = problemOf(text);
    // Shows the first 20 characters on failure, as the whole text runs to hundreds of thousands.
    EXPECT_EQ(problem.kind, ProblemKind::kInvalidInput) << text.substr(0, 20);
  }
  // The bracket is column 1 and part n stands in column 2n, so the sixteenth part is in column 32.
  // Column 33 is the dot that would begin the seventeenth, and the refusal comes there without
  // reading on to the end of the key.
  EXPECT_EQ(problemOf("[" + dotted + "]\n").message,
            "case.toml:1:33: found a dotted key of more than 16 parts; accepted: keys such as target.thickness, and at "
            "most 1000 decimal numbers on a line");
}

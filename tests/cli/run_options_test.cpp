/*
 * Each test drives a `run` command line through one or more of three stages: parsing into
 * RunOptions, optionSettings, which turns those into case settings, and resolveCase, which turns
 * settings into CaseInputs. A bad value can surface at each stage, as a thrown CLI::ParseError
 * from the first or as a returned Problem from the other two, and the tests check it at the stage
 * where it belongs. The one case file involved is given as text and merged with the options before
 * it is resolved.
 */
#include "cli/run_options.h"

#include <gtest/gtest.h>

#include "case/case_file.h"
#include "tests/support/element_target.h"
#include "tests/support/outcome.h"

namespace {

// Parses a `korvel run` command line (without the program name) into the options.
RunOptions parsed(const std::string& line) {
  CLI::App app("korvel");
  RunOptions options;
  // The options must be registered before parsing, because app.parse is what fills them. A usage
  // error leaves this function as CLI::ParseError, which the refusal tests below rely on.
  addRunOptions(*app.add_subcommand("run"), options);
  app.parse(line, false);
  return options;
}

// For lines whose options are expected to convert; a test that expects a Problem at this stage
// calls optionSettings itself.
CaseSettings settingsOf(const RunOptions& options) { return valueOf(optionSettings(options)); }

TEST(RunOptions, GiveAWholeCaseWithoutAFile) {
  const RunOptions options = parsed(
      "run --projectile Xe --charge 26 --energy 50 --target 6 --thickness 5 --stopping-points 45 12 55 11 "
      "--scale \"1s ionization=1.2\" --no-classic -o out --best 30 --equilibrium-tolerance 0.5 -q");
  EXPECT_EQ(options.casePath, "");
  EXPECT_EQ(options.outputFolder, "out");
  EXPECT_EQ(options.best, 30);
  EXPECT_EQ(options.equilibriumTolerance, 0.5);
  EXPECT_TRUE(options.quiet);
  const auto resolved = resolveCase(settingsOf(options));
  ASSERT_TRUE(std::holds_alternative<CaseInputs>(resolved));
  const CaseInputs& inputs = std::get<CaseInputs>(resolved);
  // The line gives only Xe, 26 and 50; the atomic number 54 and the mass come from resolving the
  // element. The same holds for carbon's mass and density below.
  EXPECT_EQ(inputs.projectile, (ProjectileInputs{54, 26, 131.904160f, 50.0f}));
  EXPECT_EQ(inputs.layers, (std::vector<TargetInputs>{elementTarget(6, 12.011f, 2.26f, 5.0f)}));
  // The flat list 45 12 55 11 is read in pairs, giving the points (45, 12) and (55, 11).
  EXPECT_EQ(inputs.stopping.points, (std::vector<StoppingPoint>{{45.0f, 12.0f}, {55.0f, 11.0f}}));
  EXPECT_EQ(inputs.userFactor[12], 1.2f);
  EXPECT_FALSE(inputs.classic);
}

// An option wins over the file; the messages about it name the option.
TEST(RunOptions, OverrideTheCaseFileAndAreNamedInMessages) {
  const auto file = parseCase("[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n"
                              "[target]\nelement = \"C\"\nthickness = 5\n",
                              "case.toml", ".");
  ASSERT_TRUE(std::holds_alternative<CaseSettings>(file));
  // The file's charge 26 would leave 10 electrons on Kr, within the model's limit, so a refusal
  // that reports 2 shows that the option replaced it.
  const auto refused = resolveCase(withOverrides(std::get<CaseSettings>(file), settingsOf(parsed("run x.toml --charge 2"))));
  ASSERT_TRUE(std::holds_alternative<Problem>(refused));
  EXPECT_EQ(std::get<Problem>(refused).kind, ProblemKind::kRefusedByModel);
  // With 36 protons, charge 2 leaves 36 - 2 = 34 electrons; the limit of 28 makes 36 - 28 = 8 the
  // lowest accepted charge.
  EXPECT_EQ(std::get<Problem>(refused).message,
            "--charge: found 2, which leaves 34 electrons on Kr; accepted: a charge from 8 to 36 (the model follows "
            "at most 28 electrons)");
}

TEST(RunOptions, RefuseAScaleWithoutAKnownEntryAndNumbersThatAreNotFinite) {
  // The misspelt entry passes the parser as plain text and is refused only by optionSettings,
  // hence a Problem here and not an exception. The spelling with a small i and a z is accepted in
  // the first test.
  const auto scale = optionSettings(parsed("run --scale \"1s ionisation=2\""));
  ASSERT_TRUE(std::holds_alternative<Problem>(scale));
  EXPECT_EQ(std::get<Problem>(scale).message,
            "--scale: found \"1s ionisation=2\"; accepted: \"ENTRY NAME=FACTOR\" with one of the 38 entry names of the "
            "input review, such as \"1s Ionization=1.2\"");
  EXPECT_THROW(parsed("run --charge x"), CLI::ParseError);
  EXPECT_THROW(parsed("run --equilibrium-tolerance 0"), CLI::ParseError);
}

// Values no option takes are usage errors that name the option: numbers that are not finite
// or beyond a float, empty values, and two stopping models at once.
TEST(RunOptions, RefuseNumbersThatAreNotFiniteEmptyValuesAndTwoStoppingModels) {
  // 1e40 is finite as a double but exceeds the largest float, about 3.4e38.
  for (const char* line : {"run --energy 1e40", "run --energy nan", "run --density -inf", "run --stopping-points 1 nan 2 3",
                           "run --equilibrium-tolerance nan", "run --equilibrium-tolerance inf", "run -o \"\"",
                           "run --projectile \"\"", "run --stopping-table \"\"", "run --scale \"\"",
                           "run --stopping-points 1 2 3 4 --stopping-table s.dat"}) {
    try {
      parsed(line);
      // Reached only if parsing did not throw; the failure is recorded without ending the loop, so
      // the remaining lines are still tried.
      ADD_FAILURE() << line << " was accepted";
    } catch (const CLI::ParseError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("--"), std::string::npos) << line << ": " << message;
    }
  }
}

// Targets of any form and quantities with their units; a bare number keeps the option's unit.
TEST(RunOptions, TakeAnyTargetAndQuantitiesWithTheirUnits) {
  const auto resolved = [](const std::string& line) {
    return resolveCase(settingsOf(parsed("run --projectile Kr --charge 26 --energy 20 " + line)));
  };
  const CaseInputs mylar = valueOf(resolved("--target mylar --thickness \"2 um\" --min-step \"0.5 ug/cm2\" --max-step 3"));
  EXPECT_EQ(mylar.layers.at(0).name, "mylar");
  // 2 µm is 2e-4 cm; times 1.40 g/cm³ and 1000 mg/g this is 0.28 mg/cm². The density starts as a
  // float and is widened, so that the exact comparison sees the same rounding.
  EXPECT_EQ(mylar.layers.at(0).thickness, static_cast<float>(2e-4 * static_cast<double>(1.40f) * 1000.0));
  EXPECT_EQ(mylar.minStep, 0.5f);
  EXPECT_EQ(mylar.maxStep, 3.0f);
  const CaseInputs gas = valueOf(resolved("--target N2 --pressure \"760 Torr\" --temperature 273.15 --thickness 1"));
  // 760 Torr is one standard atmosphere, 101325 Pa.
  EXPECT_EQ(gas.layers.at(0).pressure, 101325.0);
  EXPECT_EQ(valueOf(resolved("--target CH2 --density 0.94 --thickness 1")).layers.at(0).density, 0.94f);

  // Unlike thickness, pressure has no unit to fall back on, so a bare 1 is refused. When it is
  // left out altogether, the message names the setting target.pressure, as there is no option to
  // point to.
  for (const auto& [line, message] :
       {std::pair{"--target C --thickness \"5 furlongs\"", "--thickness: found \"5 furlongs\"; accepted: a number in mg/cm²"},
        std::pair{"--target N2 --pressure 1 --thickness 1", "--pressure: found \"1\"; accepted: a text of a number"},
        std::pair{"--target N2 --thickness 1", "target.pressure: found nothing"},
        std::pair{"--target C2H4 --thickness \"1 um\"", "--thickness: found a length (1 µm) without a density"}}) {
    const auto outcome = optionSettings(parsed(std::string("run --projectile Kr --charge 26 --energy 20 ") + line));
    const auto problem = std::holds_alternative<Problem>(outcome) ? std::get_if<Problem>(&outcome) : nullptr;
    // The refusal may come from optionSettings or from resolveCase; both are folded into one
    // Outcome so that a single check covers them.
    const auto resolution = problem ? Outcome<CaseInputs>(*problem) : resolveCase(std::get<CaseSettings>(outcome));
    ASSERT_TRUE(std::holds_alternative<Problem>(resolution)) << line;
    // rfind with position 0 can match only at the start, so the listed texts are beginnings of the
    // full messages.
    EXPECT_EQ(std::get<Problem>(resolution).message.rfind(message, 0), 0u) << std::get<Problem>(resolution).message;
  }
}

}  // namespace

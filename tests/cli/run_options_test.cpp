#include "cli/run_options.h"

#include <gtest/gtest.h>

#include "case/case_file.h"
#include "tests/support/outcome.h"

namespace {

// Parses a `korvel run` command line (without the program name) into the options.
RunOptions parsed(const std::string& line) {
  CLI::App app("korvel");
  RunOptions options;
  addRunOptions(*app.add_subcommand("run"), options);
  app.parse(line, false);
  return options;
}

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
  EXPECT_EQ(inputs.projectile, (ProjectileInputs{54, 26, 131.904160f, 50.0f}));
  EXPECT_EQ(inputs.target, (TargetInputs{6, 12.011f, 2.26f, 5.0f}));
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
  const auto refused = resolveCase(withOverrides(std::get<CaseSettings>(file), settingsOf(parsed("run x.toml --charge 2"))));
  ASSERT_TRUE(std::holds_alternative<Problem>(refused));
  EXPECT_EQ(std::get<Problem>(refused).kind, ProblemKind::kRefusedByModel);
  EXPECT_EQ(std::get<Problem>(refused).message,
            "--charge: found 2, which leaves 34 electrons on Kr; accepted: a charge from 8 to 36 (the model follows "
            "at most 28 electrons)");
}

TEST(RunOptions, RefuseAScaleWithoutAKnownEntryAndNumbersThatAreNotFinite) {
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
  for (const char* line : {"run --energy 1e40", "run --energy nan", "run --density -inf", "run --stopping-points 1 nan 2 3",
                           "run --equilibrium-tolerance nan", "run --equilibrium-tolerance inf", "run -o \"\"",
                           "run --projectile \"\"", "run --stopping-table \"\"", "run --scale \"\"",
                           "run --stopping-points 1 2 3 4 --stopping-table s.dat"}) {
    try {
      parsed(line);
      ADD_FAILURE() << line << " was accepted";
    } catch (const CLI::ParseError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("--"), std::string::npos) << line << ": " << message;
    }
  }
}

}  // namespace

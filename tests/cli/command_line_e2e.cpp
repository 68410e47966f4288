// Runs of the built korvel with arguments: the tables and the summary of two cases compared with
// blessed files (KORVEL_BLESS=1 regenerates them), the same case through the classic program and
// through `korvel run`, and every class of failure with its message and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stopping/energy_loss.h"
#include "tests/cli/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

// The shortest text of a number as an option takes it.
std::string shortestNumber(double value) {
  // A default stream gives up to six significant digits and no trailing zeros: 20.0 becomes "20"
  // and 11.4 stays "11.4", where std::to_string would write "20.000000". A value with more than
  // six significant digits would be rounded.
  std::ostringstream text;
  text << value;
  return text.str();
}

// The golden test compares and blesses these five names, so a table that is not listed here goes
// unchecked there. The scan tests count the same five per point folder, in their 6u * 5u.
const char* const kRunFiles[] = {"fractions.csv", "configurations.csv", "populations.csv", "cross_sections.csv",
                                 "summary.json"};

// One blessed run. The name serves both as the folder under tests/cli/golden and as the suffix of
// the test's name, so it must be unique and hold just letters, digits and underscores, which is
// what GoogleTest accepts.
struct GoldenCase {
  const char* name;
  const char* caseFile;  // the TOML text
  const char* options;
};

// Joins the fixture's scratch folder and program runner with a parameter, so that each case runs
// in the setting the plain CommandLine tests have.
class GoldenTables : public CommandLine, public testing::WithParamInterface<GoldenCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// GoldenCase. Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// Runs one case into out-folder and compares its files byte for byte, so a change in a last digit,
// a column name or a line end fails it. An intended change of output needs the blessed files
// regenerated in the same step.
TEST_P(GoldenTables, MatchBlessedFiles) {
  const GoldenCase& c = GetParam();
  writeBytes(folder_ / "case.toml", c.caseFile);
  // Written for every case, though just the xenon case names it in its [stopping] table. Its
  // energies span 10 to 100 MeV/u, so a projectile entering at 50 begins inside the table.
  writeBytes(folder_ / "stopping.dat", "# MeV/u  MeV/(mg/cm2)\n10 27.0\n30 20.5\n60 15.2\n100 11.9\n");
  const Result run = korvel(std::string("run case.toml -q -o out-folder ") + c.options);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path golden = fs::path(KORVEL_SOURCE_DIR) / "tests/cli/golden" / c.name;
  // The null check comes first because building a std::string from a null pointer is undefined. A
  // value other than exactly "1" leaves the comparison on.
  const char* bless = std::getenv("KORVEL_BLESS");
  if (bless != nullptr && std::string(bless) == "1") {
    fs::create_directories(golden);
    // Without overwrite_existing, copy_file throws when the golden file is already there, which is
    // the normal case when blessing again.
    for (const char* name : kRunFiles) fs::copy_file(folder_ / "out-folder" / name, golden / name, fs::copy_options::overwrite_existing);
    // The skip returns from the test body, so a blessing run shows up as skipped and cannot be
    // mistaken for a comparison that passed.
    GTEST_SKIP() << "blessed " << golden;
  }
  // EXPECT rather than ASSERT lets the loop go on, so that one run names every file that differs.
  for (const char* name : kRunFiles) {
    EXPECT_EQ(readBytes(folder_ / "out-folder" / name), readBytes(golden / name)) << name << " differs from " << golden;
  }
}

// Krypton on carbon as shipped, with the best thickness of 34+; xenon on carbon slowing down
// along a stopping table, with a doubled 2p capture; argon through a Mylar foil on a gold
// backing, a stack of a material and an element with its layer column and per-layer summary.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, GoldenTables,
    testing::Values(GoldenCase{"krypton_on_carbon",
                               "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n"
                               "[target]\nelement = \"C\"\nthickness = 1\n",
                               "--best 34"},
                    GoldenCase{"xenon_slowing_down",
                               "[projectile]\nelement = \"Xe\"\ncharge = 40\nenergy = 50\n"
                               "[target]\nelement = \"C\"\nthickness = 2\n[stopping]\ntable = \"stopping.dat\"\n"
                               "[cross_sections]\n\"2p capture (MEC)\" = 2.0\n",
                               "--equilibrium-tolerance 2"},
                    GoldenCase{"argon_through_mylar_on_gold",
                               "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 10\n"
                               "[[layer]]\nmaterial = \"mylar\"\nthickness = \"1 um\"\n"
                               "[[layer]]\nelement = \"Au\"\nthickness = \"200 ug/cm2\"\n",
                               "--best 16"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Runs one krypton case through both programs and compares the charge fractions at the thicknesses
// both tables hold. The energy loss is switched off and the masses and steps are given explicitly,
// so that the two runs start from the same inputs.
TEST_F(CommandLine, TheClassicProgramAndTheCommandLineGiveTheSameFractions) {
  // The classic run takes its parameters from ruziri.dat in the working folder, so the copy has to
  // come before the call without arguments.
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "data/ruziri.dat", folder_ / "ruziri.dat");
  ASSERT_EQ(korvel("").status, 0);
  // The shipped inputs as the parameter file holds them: whole masses of F4.0, AT to F6.2.
  const Result run = korvel(
      "run -q -o cli --projectile Kr --charge 26 --projectile-mass 84 --energy 20 --target C --target-mass 12.01 "
      "--density 2 --thickness 5 --min-step 1 --max-step 1000 --relative-tolerance 1e-4 --absolute-tolerance 1e-7 "
      "--stopping off");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto table = csvRows(folder_ / "cli/fractions.csv");
  // KOR06.PRN: thickness, then the percentages of 0 to 6 electrons, charges 36+ down to 30+.
  std::map<std::string, std::vector<std::string>> byThickness;
  // Starts at 1 to leave out the header. The key is the thickness as text, exactly as the CSV
  // writes it, which the lookup below has to reproduce.
  for (size_t r = 1; r < table.size(); ++r) byThickness[table[r][0]] = table[r];
  std::istringstream classic(readBytes(folder_ / "KOR06.PRN"));
  // Counts the rows really compared. If the layout of KOR06.PRN changed and every line were
  // skipped, the loop would pass without a check; the count at the end catches that.
  int compared = 0;
  for (std::string line; std::getline(classic, line);) {
    std::istringstream fields(line);
    std::vector<double> values;
    // Extraction stops at the first field that is not a number, so a heading yields too few
    // values. A data line has exactly eight: the thickness and seven percentages. Lines with
    // asterisks, which Fortran formats print for a number too wide for its field, are left out as
    // well.
    for (double v; fields >> v;) values.push_back(v);
    if (values.size() != 8 || line.find('*') != std::string::npos) continue;
    // The cast cuts off decimals and to_string of an int has none, so 5.0 is looked up as "5". A
    // thickness of 2.5 would wrongly find row "2"; the whole-number test on the next line rejects
    // it.
    const auto row = byThickness.find(std::to_string(static_cast<int>(values[0])));
    if (std::fabs(values[0] - std::round(values[0])) > 1e-9 || row == byThickness.end()) continue;
    // Column 0 of fractions.csv is the thickness and column 1 the energy, so the bare nucleus
    // stands in column 2 and six electrons in column 8. The classic line has no energy column,
    // hence the offset of 1 there.
    for (int electrons = 0; electrons <= 6; ++electrons) {
      // Half a unit of the classic file's last decimal, the float between the two roundings.
      EXPECT_NEAR(std::stod(row->second[2 + electrons]), values[1 + electrons], 0.51e-5)
          << "thickness " << values[0] << " electrons " << electrons;
    }
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// By default the energy follows the built-in model: the energy of the last row of fractions.csv
// agrees with the direct integration of dE/dx = −S(E)/A to 0.1 % of the energy lost, also through
// a stack, and the stopping column is the model's at the row's energy.
TEST_F(CommandLine, TheEnergyAfterTheTargetIsTheDirectIntegrationOfTheModel) {
  // The program is given the symbol and finds atomic number and mass by itself, while the library
  // calls need them as numbers. Z1, Z2 and mass must therefore repeat the program's own defaults,
  // or the two results drift apart.
  struct Passage {
    const char* projectile;
    int Z1;
    int charge;
    double mass;  // the projectile's default mass, u
    double energy;
    const char* target;
    int Z2;
    double thickness;  // mg/cm²
  };
  const Passage passages[] = {
      {"Kr", 36, 26, 83.911497, 20.0, "C", 6, 20.0},   // a third of the energy lost
      {"U", 92, 70, 238.05079, 11.4, "C", 6, 20.0},    // down to a few MeV/u, 4/5 of the range
      {"Ar", 18, 16, 39.962383, 10.0, "Au", 79, 5.0},  // a heavy target
      {"Xe", 54, 50, 131.90416, 100.0, "Al", 13, 50.0},
  };
  for (const Passage& p : passages) {
    SCOPED_TRACE(p.projectile + std::string(" in ") + p.target);
    // The mass is not passed on, so the run uses the program's default for the element. The
    // numbers go through shortestNumber, which keeps all digits of the energies and thicknesses
    // listed above.
    const std::string arguments = std::string("run -q -o passage --projectile ") + p.projectile + " --charge " +
                                  std::to_string(p.charge) + " --energy " + shortestNumber(p.energy) + " --target " +
                                  p.target + " --thickness " + shortestNumber(p.thickness) + " --max-step 5000";
    const Result run = korvel(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto table = csvRows(folder_ / "passage/fractions.csv");
    // Checked first because the stopping value is later read as the last cell of a row; a column
    // added after it would otherwise be compared in its place.
    ASSERT_EQ(table[0].back(), "stopping_MeV_per_mg_cm2");
    const double exit = std::stod(table.back()[1]);
    // The mass is rounded to single precision and widened again, so 83.911497 enters as the
    // nearest float. The second argument lists the target's elements with their weights, here one
    // element with weight 1.
    const StoppingCase model = *stoppingCase({p.Z1, static_cast<double>(static_cast<float>(p.mass))}, {{p.Z2, 1.0}});
    const double direct = energyAfterThickness(model, p.energy, p.thickness)->energy;
    const double lost = p.energy - direct;
    // The tolerance scales with the energy lost, not with the energy left, so a thin target is not
    // passed merely because its exit energy is close to the incident one. For krypton losing about
    // 6.7 of 20 MeV/u it is about 0.007 MeV/u.
    EXPECT_NEAR(exit, direct, 1.0e-3 * lost) << "exit " << exit << ", direct " << direct << ", lost " << lost;
    const double stopping = std::stod(table.back().back());
    // The model is evaluated at the energy the table prints, not at the directly integrated one.
    // An error in the energy thus fails the check above and leaves this one to judge the stopping
    // column alone.
    EXPECT_NEAR(stopping, stoppingPower(model, exit)->total(), 1.0e-3 * stopping);
  }
  // Through a stack, layer by layer from the energy each is entered with.
  writeBytes(folder_ / "stack.toml", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\n"
                                     "[[layer]]\nelement = \"C\"\nthickness = 5\n[[layer]]\nelement = \"Au\"\nthickness = 10\n");
  const Result stack = korvel("run stack.toml -q -o stack --max-step 5000");
  ASSERT_EQ(stack.status, 0) << stack.err;
  const double mass = static_cast<double>(static_cast<float>(83.911497));
  // Both layers use the krypton projectile with the same single-precision mass; just the target
  // differs.
  const StoppingCase carbon = *stoppingCase({36, mass}, {{6, 1.0}});
  const StoppingCase gold = *stoppingCase({36, mass}, {{79, 1.0}});
  // The inner call gives the energy behind 5 mg/cm² of carbon, and the outer one takes it as the
  // energy entering the gold. The order matters because the stopping power depends on the energy.
  const double direct = energyAfterThickness(gold, energyAfterThickness(carbon, 20.0, 5.0)->energy, 10.0)->energy;
  const auto rows = csvRows(folder_ / "stack/fractions.csv");
  // The allowance is 0.1 % of the loss in both layers together, measured from the 20 MeV/u at the
  // entrance.
  EXPECT_NEAR(std::stod(rows.back()[1]), direct, 1.0e-3 * (20.0 - direct));
}

// Uranium at 11.4 MeV/u has a range of 24.63 mg/cm² in carbon, as the calculator test below reads
// it, so 30 mg/cm² would stop it. The run must end with status 3 before it creates its output
// folder.
TEST_F(CommandLine, ATargetBeyondTheRangeIsRefusedBeforeTheFolderIsTouched) {
  const Result run = korvel("run -o uranium --projectile U --charge 70 --energy 11.4 --target C --thickness 30");
  EXPECT_EQ(run.status, 3);
  // The text ends inside the number, so the digits after 24.6 and the unit that follow are left
  // open.
  EXPECT_NE(run.err.find("beyond the range of U at 11.4 MeV/u in Carbon, 24.6"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder_ / "uranium"));
  // Switched off, the same target is a run at the incident energy.
  EXPECT_EQ(korvel("run -q -o uranium --projectile U --charge 70 --energy 11.4 --target C --thickness 0.05 --stopping off")
                .status,
            0);
  // With the energy loss off, the energy cell of the last row must still be the text of the
  // option, with no rounding noise.
  EXPECT_EQ(csvRows(folder_ / "uranium/fractions.csv").back()[1], "11.4");
}

// The calculator: one energy as text, a range of energies as CSV, and its problems with their
// exit statuses; it writes no file.
TEST_F(CommandLine, TheStoppingCalculatorAnswersAtOneEnergyOrATableOfThem) {
  // No -o is given here or in the calls below, so a folder written by mistake would be the default
  // korvel-out, which the last line of this test looks for.
  const Result one = korvel("stopping --projectile U --energy 11.4 --target C --thickness 0.5");
  ASSERT_EQ(one.status, 0) << one.err;
  // Entries that end in a newline fix the whole end of their line. The others stop before or
  // inside a number and so check the label and its column, and for the last one the leading digits
  // 11.1.
  for (const char* line : {"U (238.051 u) in Carbon, charge in the Bethe branch: pierce-blann\n", "  at 11.4 MeV/u\n",
                           "  electronic stopping S_e  ", "  nuclear stopping S_n     ",
                           "  range (CSDA)             24.63 mg/cm²\n", "  after 0.5 mg/cm²         11.1"}) {
    EXPECT_NE(one.out.find(line), std::string::npos) << line << "\n" << one.out;
  }
  // The range 2:20:2 includes both ends: 2, 4, up to 20 make ten energies, and the header makes
  // eleven rows. The projectile is given by atomic number and the target in lower case, so both
  // spellings are covered too.
  const Result table = korvel("stopping --projectile 92 --energy 2:20:2 --target c --thickness 7 --csv");
  ASSERT_EQ(table.status, 0) << table.err;
  // csvRows reads a file, so the captured output is written to one first.
  writeBytes(folder_ / "table.csv", table.out);
  const auto rows = csvRows(folder_ / "table.csv");
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"energy_MeV_u", "electronic_MeV_per_mg_cm2", "nuclear_MeV_per_mg_cm2",
                                               "total_MeV_per_mg_cm2", "range_mg_cm2", "energy_after_MeV_u"}));
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][5], "0");  // 7 mg/cm² stop U of 2 MeV/u
  EXPECT_EQ(rows[10][0], "20");
  EXPECT_GT(std::stod(rows[10][5]), 10.0);
  EXPECT_GT(std::stod(rows[3][4]), std::stod(rows[2][4]));  // the range grows with the energy

  // Targets as a case names them: a material, a formula or a material's alias, named in the headline.
  for (const auto& [target, headline] : {std::pair{"Mylar", " in mylar (C10H8O4), "},
                                         std::pair{"CH2", " in polyethylene (CH2), "},
                                         std::pair{"Fe2O3", " in Fe2O3, "}}) {
    // The three targets take different ways: "Mylar" is found whatever its capitals, "CH2" is
    // recognised as a known material and named polyethylene, and "Fe2O3" is taken as a plain
    // formula.
    const Result named = korvel(std::string("stopping --projectile U --energy 11.4 --target ") + target);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find(headline), std::string::npos) << named.out;
  }

  // Status 3 stands for a request that is well formed but that the model refuses, status 2 for
  // arguments that cannot be accepted: an unknown element, a range running backwards, or a missing
  // projectile.
  for (const auto& [arguments, status] : {std::pair{"stopping --projectile U --energy 2000 --target C", 3},
                                          std::pair{"stopping --projectile U --energy 20 --target Xx", 2},
                                          std::pair{"stopping --projectile Kx --energy 20 --target C", 2},
                                          std::pair{"stopping --projectile U --energy 20:10 --target C", 2},
                                          std::pair{"stopping --energy 20 --target C", 2}}) {
    const Result failed = korvel(arguments);
    EXPECT_EQ(failed.status, status) << arguments;
    // Standard output must stay empty on failure, so that a script reading the CSV from a pipe
    // does not take half an answer for a table.
    EXPECT_EQ(failed.out, "") << arguments;
  }
  EXPECT_FALSE(fs::exists(folder_ / "korvel-out"));
}

// Walks through the exit statuses a script can tell apart: 2 for arguments or keys, 3 for a case
// the model refuses, 5 for files. In each case the reason goes to standard error and nothing to
// standard output.
TEST_F(CommandLine, EachClassOfFailureHasItsMessageAndExitStatus) {
  // The misspelt key stands on the fifth line of the text, which is where the 5:1 in the expected
  // message comes from.
  writeBytes(folder_ / "typo.toml", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20\nenergie = 3\n");
  // Uranium 20+ carries 92 - 20 = 72 electrons, beyond the 28 the model follows. The last case
  // raises the charge to 80, which leaves 12, so that the same file gets past this check and fails
  // at the output folder instead.
  writeBytes(folder_ / "electrons.toml", "[projectile]\nelement = \"U\"\ncharge = 20\nenergy = 20\n"
                                         "[target]\nelement = \"C\"\nthickness = 1\n");
  // A regular file cannot hold a subfolder, so creating blocked/run fails whatever rights the user
  // running the tests has.
  writeBytes(folder_ / "blocked", "a file where the output folder should be");
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    std::string message;
  };
  // The empty message of "no subcommand" is found in any text, so that case checks just the status
  // and the silence on standard output.
  const Case cases[] = {
      {"an unknown key", "run typo.toml", 2, "korvel run: typo.toml:5:1: projectile.energie"},
      {"an unknown option", "run --energi 20", 2, "--energi"},
      {"no subcommand", "--quiet", 2, ""},
      {"more than 28 electrons", "run electrons.toml", 3, "korvel run: electrons.toml"},
      {"a case file that cannot be read", "run missing.toml", 5, "missing.toml"},
      {"an output folder that cannot be made", "run electrons.toml --charge 80 -o blocked/run", 5, "blocked"},
  };
  for (const Case& c : cases) {
    const Result result = korvel(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.what;
  }
}

// What a new user mistypes: the message names the option or key, what was found, what is
// accepted (one charge range, the one that is accepted) and the nearest name.
TEST_F(CommandLine, MistakesAreAnsweredInKorvelsWordsWithTheNearestName) {
  writeBytes(folder_ / "typo.toml", "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergie = 20\n");
  // A complete set of options except for the charge. The cases built on it have no other mistake,
  // so the message about the charge is the one that appears.
  const std::string kr = "run -q --projectile Kr --energy 20 --target C --thickness 0.1 ";
  // Krypton has 36 electrons and the model takes at most 28, so the lowest accepted charge is 36 -
  // 28 = 8. Charge 7 would leave 29, and 40 is more than the nucleus holds; both messages name the
  // same range, 8 to 36.
  const std::pair<std::string, std::string> cases[] = {
      {"run --energi 20", "korvel run: unknown option --energi (did you mean --energy?)\n"
                          "korvel run --help lists the options\n"},
      {"scan --jobz 2", "korvel scan: unknown option --jobz (did you mean --jobs?)\n"
                        "korvel scan --help lists the options\n"},
      {"rnu case.toml", "korvel: unknown command rnu (did you mean run?)\nkorvel --help lists the options\n"},
      {"run --energy 20MeV", "korvel run: --energy: found \"20MeV\"; accepted: the incident energy in MeV/u, a number "
                             "such as 20 or 11.4\nkorvel run --help lists the options\n"},
      {"run --charge 1.5", "korvel run: --charge: found \"1.5\"; accepted: the incident charge, a whole number\n"
                           "korvel run --help lists the options\n"},
      {kr + "--charge 40", "korvel run: --charge: found 40; accepted: a charge from 8 to 36 (the model follows at "
                           "most 28 electrons)\n"},
      {kr + "--charge 7", "korvel run: --charge: found 7, which leaves 29 electrons on Kr; accepted: a charge from 8 "
                          "to 36 (the model follows at most 28 electrons)\n"},
      {"run typo.toml", "korvel run: typo.toml:4:1: projectile.energie: found a key that [projectile] does not have "
                        "(did you mean energy?); accepted: the keys element, z, charge, mass, energy\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const Result result = korvel(arguments);
    EXPECT_NE(result.status, 0) << arguments;
    // The whole of standard error is compared, so an extra line or a second message fails as well
    // as a changed word.
    EXPECT_EQ(result.err, message) << arguments;
  }
  // Compared by its beginning alone: rfind with position 0 can match just at the start of the text
  // and gives 0 there, npos otherwise. What follows the unit is left open.
  const Result thickness = korvel("run --thickness 20ug");
  EXPECT_EQ(thickness.err.rfind("korvel run: --thickness: found \"20ug\"; accepted: a number in mg/cm²", 0), 0u)
      << thickness.err;
}

// Each call must answer on standard output with status 0 and leave no default output folder
// behind.
TEST_F(CommandLine, HelpAndVersionAnswerWithoutCalculating) {
  for (const char* arguments : {"--help", "run --help", "--version"}) {
    const Result result = korvel(arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    EXPECT_FALSE(result.out.empty()) << arguments;
    EXPECT_FALSE(fs::exists(folder_ / "korvel-out")) << arguments;
  }
  EXPECT_NE(korvel("run --help").out.find("--thickness"), std::string::npos);
}

// Follows the first steps of a new user: create a case file, then run it without editing. The
// second init must fail with status 5 and leave the file as it was, since by then it may hold the
// user's own values.
TEST_F(CommandLine, InitWritesATemplateThatRunsAndNeverOverwrites) {
  ASSERT_EQ(korvel("init case.toml").status, 0);
  // Read before the second init, so that there is something to compare with after it.
  const std::string written = readBytes(folder_ / "case.toml");
  const Result again = korvel("init case.toml");
  EXPECT_EQ(again.status, 5);
  EXPECT_EQ(readBytes(folder_ / "case.toml"), written);
  // The option takes precedence over the thickness in the template, and -o is left out on purpose:
  // the result then goes to korvel-out in a folder named after the case file, case.toml giving
  // korvel-out/case.
  const Result run = korvel("run case.toml --thickness 0.05 -q");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder_ / "korvel-out/case/summary.json"));
}

TEST_F(CommandLine, PicturesAreDrawnWithTheRunOrAgainFromTheFolder) {
  // The shell's `command -v` returns a status other than 0 when the program is not on the PATH.
  // The test is then skipped, because the pictures could not be drawn.
  if (std::system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  const Result run =
      korvel("run -q -o kr --projectile Kr --charge 26 --energy 20 --target C --thickness 0.1 --stopping off --plot svg");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"fractions.svg", "fractions.gp", "mean_charge.svg", "configurations.svg"}) {
    EXPECT_TRUE(fs::exists(folder_ / "kr" / name)) << name;
  }
  // With --stopping off the energy is the same at each thickness, so no picture of it is made; not
  // even its script may be there.
  EXPECT_FALSE(fs::exists(folder_ / "kr/energy.gp")) << "no energy picture without the energy loss";
  // The run drew SVG, so a PNG found afterwards can have come from this second command alone,
  // which is given nothing but the folder.
  const Result again = korvel("plot kr --format png");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::exists(folder_ / "kr/fractions.png"));
  // A folder without the tables of a run.
  fs::create_directory(folder_ / "empty");
  const Result empty = korvel("plot empty");
  // A folder without tables counts as a file problem, status 5, like a case file that cannot be
  // read.
  EXPECT_EQ(empty.status, 5);
  EXPECT_NE(empty.err.find("korvel plot: "), std::string::npos);
}

// A stack's pictures mark its boundary; the material table is listed.
TEST_F(CommandLine, AStacksPicturesMarkItsBoundariesAndTheMaterialsAreListed) {
  // The material list needs no gnuplot, so it is checked before the skip and is covered on every
  // machine.
  const Result materials = korvel("materials");
  EXPECT_EQ(materials.status, 0);
  // A leading newline ties a name to the start of a line, so "air" inside another word does not
  // count.
  for (const char* line : {"\nmylar ", "C10H8O4", "\nhavar ", "\nair ", "gas"}) {
    EXPECT_NE(materials.out.find(line), std::string::npos) << line;
  }
  if (std::system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  // Two layers of 0.05 mg/cm² are 50 µg/cm² each, so the title gives 0.1 mg/cm² in total and the
  // boundary is drawn at 50 on the thickness axis.
  writeBytes(folder_ / "stack.toml",
             "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 10\n"
             "[[layer]]\nformula = \"CH2\"\ndensity = 0.94\nthickness = 0.05\n"
             "[[layer]]\nelement = \"Au\"\nthickness = 0.05\n");
  const Result run = korvel("run stack.toml -q -o stack --plot svg");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string script = readBytes(folder_ / "stack/fractions.gp");
  EXPECT_NE(script.find("through CH2 + Au, 0.1 mg/cm^2"), std::string::npos);
  // In gnuplot "graph 0" and "graph 1" are the lower and upper edge of the plot, so the line has
  // the full height whatever the range of the y axis.
  EXPECT_NE(script.find("set arrow from 50, graph 0 to 50, graph 1 nohead back lc rgb '#808080'"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "stack/configurations.svg"));
}

namespace {

// The common scan of the tests below: three energies times two targets make six points, with the
// energy as the outer axis: 5 C, 5 Al, 10 C, 10 Al, 20 C, 20 Al. The axis values replace the
// single energy and target of the case, while charge 10 and thickness 0.2 hold for each point.
const char* const kScanCase =
    "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 10\n"
    "[target]\nelement = \"C\"\nthickness = 0.2\n"
    "[scan]\nenergy = [5, 10, 20]\ntarget = [\"C\", \"Al\"]\n";

}  // namespace

// The number of threads may change the order in which points finish but not a byte of the result.
// Three scans that differ in --jobs alone are compared file by file, then one point is compared
// with a plain run of the same case.
TEST_F(CommandLine, AScanGivesTheSameResultsWhateverTheThreadsAndAsEachPointRunAlone) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  const Result one = korvel("scan scan.toml --jobs 1 -q -o one --best 16");
  const Result three = korvel("scan scan.toml --jobs 3 -q -o three --best 16");
  const Result many = korvel("scan scan.toml --jobs 100000 -q -o many --best 16");  // bounded by the points
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  ASSERT_EQ(many.status, 0) << many.err;
  const auto files = folderFiles(folder_ / "one");
  EXPECT_EQ(files.size(), 2u + 6u * 5u);  // scan.csv, scan.json, five files of each of six points
  // Compared inside EXPECT_TRUE, because a failing EXPECT_EQ would print the contents of all 32
  // files.
  EXPECT_TRUE(files == folderFiles(folder_ / "three"));
  EXPECT_TRUE(files == folderFiles(folder_ / "many"));
  // A point of the scan is the run of its case.
  writeBytes(folder_ / "point.toml", "[projectile]\nelement = \"Ar\"\ncharge = 10\nenergy = 20\n"
                                     "[target]\nelement = \"Al\"\nthickness = 0.2\n");
  ASSERT_EQ(korvel("run point.toml -q -o alone --best 16").status, 0);
  for (const char* name : {"fractions.csv", "cross_sections.csv", "summary.json"}) {
    // The point's folder is named after its axis values, E20_Al for 20 MeV/u on aluminium. The
    // summary has to agree too, so nothing in it may depend on the folder or on being part of a
    // scan.
    EXPECT_EQ(readBytes(folder_ / "alone" / name), readBytes(folder_ / "one/E20_Al" / name)) << name;
  }
  EXPECT_EQ(csvRows(folder_ / "one/scan.csv").size(), 7u);
}

// One bad point must not cost the others their results: both points get a row, the good one also
// its folder, and the exit status 3 still tells a script that something was refused.
TEST_F(CommandLine, APointTheModelRefusesIsReportedInItsRowAndTheScanGoesOn) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  // Argon 2+ would carry 16 electrons: accepted; the charge -20 is not a charge argon can have.
  const Result scan = korvel("scan scan.toml --charge=-20,2 --energy 10 --target C -q -o charges");
  EXPECT_EQ(scan.status, 3) << scan.err;
  const auto rows = csvRows(folder_ / "charges/scan.csv");
  // The header and one row for each of the two charges.
  ASSERT_EQ(rows.size(), 3u);
  // The status stands after the point number and the axes. This scan has three, energy, target and
  // charge, so it is column 4; scans over energy and target have it in column 3.
  EXPECT_EQ(rows[1][4], "refused");
  EXPECT_EQ(rows[2][4], "ok");
  EXPECT_TRUE(fs::exists(folder_ / "charges/E10_C_q2/summary.json"));
  EXPECT_NE(scan.err.find("1 of 2 points failed"), std::string::npos) << scan.err;
}

// Splits one scan over three processes and joins them again. The merged tables must equal those of
// the undivided scan byte for byte, so a reader cannot tell how the work was shared out.
TEST_F(CommandLine, ShardsRunThroughGnuParallelMergeIntoTheWholeScan) {
  if (std::system("command -v parallel > /dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o whole").status, 0);
  // GNU parallel puts 1, 2 and 3 in place of {}, which gives shard 1/3 into shard1 and so on. The
  // paths are quoted for folders with spaces, and --jobs 1 leaves the parallel work to the
  // processes.
  const std::string command = "cd '" + folder_.string() + "' && parallel '" KORVEL_BINARY_DIR
                              "/korvel' scan scan.toml -q --jobs 1 --shard {}/3 -o shard{} ::: 1 2 3 2> parallel.err";
  // The exit status of parallel counts the jobs that failed, so 0 means that all three shards were
  // written.
  ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(folder_ / "parallel.err");
  const Result merged = korvel("merge shard1 shard2 shard3 -o merged");
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"scan.csv", "scan.json"}) {
    EXPECT_EQ(readBytes(folder_ / "merged" / name), readBytes(folder_ / "whole" / name)) << name;
  }
  EXPECT_EQ(korvel("merge shard1 shard3 -o partial").status, 5);  // a shard is missing
}

// Each case has one bad axis or option, which must be found before the output folder is made. The
// message quotes the text as typed, so the user can find it in a long command.
TEST_F(CommandLine, AScanThatCannotStartSaysWhyAndWritesNothing) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  struct Case {
    const char* arguments;
    const char* message;
  };
  // Some of these are well-formed numbers and still refused: 3000000000 is above 2147483647, the
  // largest 32-bit int, and nan and inf are no physical values. 5 and 5.0 are one value in two
  // spellings, so duplicates are judged by number. In the last case 4000 energies, the file's 2
  // targets and 3000 thicknesses make 24000000 points.
  const Case cases[] = {
      {"--energy 10:5", "--energy: found \"10:5\""},
      {"--target C,Xx", "--target: found \"C,Xx\""},
      {"--shard 4/3", "--shard: found \"4/3\""},
      {"--shard ''", "--shard: found \"\""},
      {"--charge 1.5", "--charge: found \"1.5\""},
      {"--charge 3000000000", "--charge: found \"3000000000\""},
      {"--energy nan", "--energy: found \"nan\""},
      {"--thickness 1,inf", "--thickness: found \"1,inf\""},
      {"--energy 5,20,5.0", "which gives 5 twice; accepted: each value once"},
      {"--energy 1:4000:1 --thickness 1:3000:1", "found 24000000 points (4000 × 2 × 3000); accepted: at most 10000000"},
  };
  for (const Case& c : cases) {
    const Result result = korvel(std::string("scan scan.toml -q -o refused ") + c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments;
    // The message has to stand at the very start of standard error, with nothing printed before
    // it.
    EXPECT_EQ(result.err.rfind("korvel scan: ", 0), 0u) << c.arguments << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << result.err;
    EXPECT_FALSE(fs::exists(folder_ / "refused")) << c.arguments;
  }
  // An empty folder name, as an unset shell variable would give, is an error in the arguments.
  // Falling back to korvel-out would put the results where the user did not ask for them.
  EXPECT_EQ(korvel("scan scan.toml -q -o ''").status, 2);  // not the default folder
  EXPECT_FALSE(fs::exists(folder_ / "korvel-out"));
}

// The shell's printf turns \351 into the single byte E9, which is é in Latin-1 but not valid UTF-8
// before a dot. The file does not exist, so its name lands in the message of each point, and both
// tables must still come out readable.
TEST_F(CommandLine, PointsRefusedWithBytesThatAreNotUtf8StillGiveBothTables) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  const Result scan = korvel("scan scan.toml -q -o latin --stopping-table \"$(printf 'caf\\351.dat')\"");
  EXPECT_EQ(scan.status, 5) << scan.err;
  const auto rows = csvRows(folder_ / "latin/scan.csv");
  ASSERT_EQ(rows.size(), 7u);
  // Even the last of the six points has its row, so the scan did not stop at the first file error.
  EXPECT_EQ(rows[6][3], "file error");
  EXPECT_NE(rows[6].back().find("caf\xEF\xBF\xBD.dat"), std::string::npos) << rows[6].back();  // é as U+FFFD
  // The parser throws on bytes that are not valid UTF-8, so the parse itself is a check of the
  // replacement.
  const nlohmann::json json = nlohmann::json::parse(readBytes(folder_ / "latin/scan.json"));
  EXPECT_EQ(json["points"].size(), 6u);
  EXPECT_EQ(folderFiles(folder_ / "latin").size(), 2u);  // no lock, no partial tables left behind
}

// With --points summary the scan keeps its two tables and writes no folder per point. The numbers
// must not depend on that choice, so the result is compared with a scan that has the folders.
TEST_F(CommandLine, ASummaryScanWritesTheSameTablesWithoutPointFolders) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o folders --best 16").status, 0);
  const Result summary = korvel("scan scan.toml -q -o summary --best 16 --points summary --jobs 2");
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(folderFiles(folder_ / "summary").size(), 2u);
  // The CSV can be compared whole, but scan.json names each point's folder, so of it just the
  // parts that must agree are compared below.
  EXPECT_EQ(readBytes(folder_ / "summary/scan.csv"), readBytes(folder_ / "folders/scan.csv"));
  const nlohmann::json points = nlohmann::json::parse(readBytes(folder_ / "summary/scan.json"))["points"];
  const nlohmann::json withFolders = nlohmann::json::parse(readBytes(folder_ / "folders/scan.json"))["points"];
  ASSERT_EQ(points.size(), 6u);
  // Index 4 is the fifth point, 20 MeV/u on carbon. Its folder is an explicit null, since none was
  // written.
  EXPECT_TRUE(points[4]["folder"].is_null());
  EXPECT_EQ(points[4]["inputs"], withFolders[4]["inputs"]);
  EXPECT_EQ(points[4]["best"], withFolders[4]["best"]);
}

// A second scan into the same folder removes what the first one wrote, pictures included, but must
// keep files it does not know. One such file lies beside the tables and one inside a point folder
// that the new scan no longer has.
TEST_F(CommandLine, AScanReplacesAnEarlierScansFilesInItsFolderAndNothingElse) {
  if (std::system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o again --plot png").status, 0);
  writeBytes(folder_ / "again/E5_C/notes.txt", "the user's");
  writeBytes(folder_ / "again/notes.txt", "the user's");
  // Other energies and targets than before and no --plot, so no point folder and no picture of the
  // first scan has a successor that would overwrite it.
  ASSERT_EQ(korvel("scan scan.toml -q -o again --energy 7 --target C,Cu").status, 0);
  std::vector<std::string> left;
  for (const auto& [name, bytes] : folderFiles(folder_ / "again")) left.push_back(name);
  // E5_C stays because it still holds the user's file, and that file is all that is left in it.
  // The list is in the order of the names, as folderFiles yields them.
  EXPECT_EQ(left, (std::vector<std::string>{"E5_C/notes.txt", "E7_C/configurations.csv", "E7_C/cross_sections.csv",
                                            "E7_C/fractions.csv", "E7_C/populations.csv", "E7_C/summary.json",
                                            "E7_Cu/configurations.csv", "E7_Cu/cross_sections.csv",
                                            "E7_Cu/fractions.csv", "E7_Cu/populations.csv", "E7_Cu/summary.json",
                                            "notes.txt", "scan.csv", "scan.json"}));
}

// Covers both meanings of a lock file found in the output folder: its process still runs, and the
// scan must refuse without touching anything, or the process has ended, and the scan must go ahead
// and clear the lock away.
TEST_F(CommandLine, AScanIntoAFolderInUseIsRefusedAtOnceAndAStoppedScansLockIsTakenOver) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o busy").status, 0);
  const std::string table = readBytes(folder_ / "busy/scan.csv");
  // The lock holds the process number on its first line and the command on its second. Process 1
  // runs on every Unix system, so this lock looks taken.
  writeBytes(folder_ / "busy/.korvel-lock", "1\nkorvel run\n");  // a process that runs
  const Result second = korvel("scan scan.toml -q -o busy --energy 8");
  EXPECT_EQ(second.status, 5);
  EXPECT_NE(second.err.find("korvel scan: busy: in use by another korvel (process 1: korvel run)"), std::string::npos)
      << second.err;
  // The refused scan must not have begun its clean-up: the table is unchanged and the earlier
  // point folders are still there.
  EXPECT_EQ(readBytes(folder_ / "busy/scan.csv"), table);
  EXPECT_TRUE(fs::exists(folder_ / "busy/E5_C/summary.json"));
  // The lock of a scan that was stopped: its process has ended.
  const std::string ended = "cd '" + folder_.string() + "' && sh -c 'echo $$' > ended.pid";
  // The inner sh prints its own process number and exits, so by the time system returns the number
  // belongs to a process that has ended.
  ASSERT_EQ(std::system(ended.c_str()), 0);
  // The newline that echo wrote after the number is kept, which gives the lock its two lines.
  writeBytes(folder_ / "busy/.korvel-lock", readBytes(folder_ / "ended.pid") + "korvel scan\n");
  const Result after = korvel("scan scan.toml -q -o busy --energy 8");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_FALSE(fs::exists(folder_ / "busy/.korvel-lock"));
  // The new scan has the energy 8 alone, so the folder of the point at 5 MeV/u has to be gone.
  EXPECT_FALSE(fs::exists(folder_ / "busy/E5_C"));
}

// Kills a scan in the middle of its work and checks two things: what is left can be read line by
// line, and a new scan into the same folder is not disturbed by it.
TEST_F(CommandLine, AKilledScanLeavesWholeLinesInItsPartialTablesAndTheNextScanThereStartsClean) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  // Killed a moment after it started: its lock, its point folders and its partial tables stay.
  const std::string killed = "cd '" + folder_.string() + "' && { '" KORVEL_BINARY_DIR
                             "/korvel' scan scan.toml -q -o killed --energy 5:400:0.1 --thickness 0.01 --jobs 2 "
                             "& pid=$!; sleep 1; kill -9 $pid; wait $pid; } 2> /dev/null";
  // The status is not checked, because the shell passes on that of the killed process. The
  // energies 5 to 400 in steps of 0.1 are 3951 values and with two targets 7902 points, meant to
  // keep the scan busy beyond the second it is given.
  std::system(killed.c_str());
  // A table carries the suffix .incomplete while the scan is under way, so a scan.csv without it
  // can be taken as finished.
  ASSERT_TRUE(fs::exists(folder_ / "killed/scan.csv.incomplete"));
  EXPECT_FALSE(fs::exists(folder_ / "killed/scan.csv"));
  for (const char* name : {"killed/scan.csv.incomplete", "killed/scan.json.incomplete"}) {
    const std::string text = readBytes(folder_ / name);
    // A last byte that is a newline shows that no row was cut in the middle, even by a kill the
    // program cannot catch.
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << name;
  }
  const Result again = korvel("scan scan.toml -q -o killed");
  ASSERT_EQ(again.status, 0) << again.err;
  // Directories are counted by themselves, because an empty folder left by the killed scan would
  // not show in a list of files.
  size_t folders = 0;
  for (const auto& entry : fs::directory_iterator(folder_ / "killed")) folders += entry.is_directory() ? 1 : 0;
  EXPECT_EQ(folders, 6u);  // the six of this scan, none of the killed one's
  // The exact count also rules out a lock or an .incomplete table left over from the killed scan.
  EXPECT_EQ(folderFiles(folder_ / "killed").size(), 2u + 6u * 5u);
}

// Merging must accept the shards of one scan in any order and refuse everything else before it
// writes. Each refused case names the folder at fault and the first thing found wrong in it.
TEST_F(CommandLine, MergeJoinsOneScansShardsAndRefusesAnythingElseWithTheReason) {
  writeBytes(folder_ / "scan.toml", kScanCase);
  ASSERT_EQ(korvel("scan scan.toml -q -o whole --best 16").status, 0);
  for (const char* shard : {"1", "2", "3"}) {
    ASSERT_EQ(korvel(std::string("scan scan.toml -q --best 16 --jobs 1 --shard ") + shard + "/3 -o s" + shard).status, 0);
  }
  // Given out of order on purpose: the rows of the merged table follow the point numbers, not the
  // order of the arguments.
  const Result merged = korvel("merge s3 s1 s2 -o merged");
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"scan.csv", "scan.json"}) {
    EXPECT_EQ(readBytes(folder_ / "merged" / name), readBytes(folder_ / "whole" / name)) << name;
  }
  // Shards of an edited case file, and of other options.
  writeBytes(folder_ / "edited.toml", std::string(kScanCase) + "# a comment changes no value but the bytes\n");
  // The edited file describes the same scan with the same values, but shards are matched by the
  // bytes of the case file, so the added comment alone makes it a different scan.
  ASSERT_EQ(korvel("scan edited.toml -q --best 16 --shard 2/3 -o edited").status, 0);
  ASSERT_EQ(korvel("scan scan.toml -q --best 16 --shard 2/3 --min-step 2 -o steps").status, 0);
  // Copies of shard 2 with one fault each.
  const std::string json = readBytes(folder_ / "s2/scan.json"), csv = readBytes(folder_ / "s2/scan.csv");
  // Writes a folder with the given tables and returns its name, so that it can be used right
  // inside a command line. The folders are made while the array below is built, before the first
  // merge runs.
  const auto faulty = [&](const char* name, const std::string& jsonBytes, const std::string& csvBytes) {
    fs::create_directory(folder_ / name);
    writeBytes(folder_ / name / "scan.json", jsonBytes);
    writeBytes(folder_ / name / "scan.csv", csvBytes);
    return std::string(name);
  };
  // Changes the first occurrence alone, which for ",ok," is the row of point 2. If the text is not
  // found, replace gets npos and throws, so a pattern that no longer fits the tables stops the
  // test instead of merging an unchanged copy.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    std::string shards;
    std::string message;
  };
  // The faults run from whole folders, missing, doubled or from another scan, down to single
  // fields. Where one table is altered and the other is not, the merge notices that they disagree;
  // the cut row loses its last 20 bytes and gets a new line end, so that just its content is
  // wrong.
  const Case cases[] = {
      {"s1 s3", "the folders hold 2 of the scan's 3 shards; missing: 2/3"},
      {"s1 s2 s2 s3", "s2 and s2 both hold shard 2/3"},
      {"s1 edited s3", "edited: not a shard of the scan in s1: the case file's bytes differ"},
      {"s1 steps s3", "steps: not a shard of the scan in s1: the options differ"},
      {"s1 " + faulty("blank", json, csv + "\n") + " s3", "blank/scan.csv: not a scan of korvel: a line after the row of its last point"},
      {"s1 " + faulty("edited_row", json, replaced(csv, ",ok,", ",refused,")) + " s3",
       "edited_row/scan.csv: not a scan of korvel: its row of point 2 is not the point's record in scan.json"},
      {"s1 " + faulty("cut_row", json, csv.substr(0, csv.size() - 20) + "\n") + " s3",
       "cut_row/scan.csv: not a scan of korvel: its row of point 5"},
      {"s1 " + faulty("named", replaced(json, "\"point\":2,", "\"point\":\"two\","), csv) + " s3",
       "named/scan.json line 2: not a scan of korvel: the record has no point number"},
      {"s1 " + faulty("unnumbered", replaced(json, "\"point\":2,", ""), csv) + " s3",
       "unnumbered/scan.json line 2: not a scan of korvel: the record has no point number"},
      {"s1 " + faulty("moved", replaced(json, "\"energy_MeV_u\":5.0,\"target\":\"Al\"", "\"energy_MeV_u\":6.0,\"target\":\"Al\""), csv) + " s3",
       "moved/scan.json line 2: not a scan of korvel: its energy_MeV_u is not the axes' value 5"},
      {"s1 " + faulty("other_inputs", replaced(json, "\"energy\":5.0}", "\"energy\":6.0}"), csv) + " s3",
       "other_inputs/scan.json line 2: not a scan of korvel: its inputs do not have the axes' energy_MeV_u 5"},
      {"s1 " + faulty("not_an_array", replaced(json, "\"points\":[", "\"points\":{"), csv) + " s3",
       "not_an_array/scan.json: not a scan of korvel: its first line is not the description of a scan"},
      {"s1 " + faulty("empty", "", "") + " s3", "empty/scan.json: not a scan of korvel"},
      {"s1 nowhere s3", "nowhere: not a scan of korvel: no scan.json and scan.csv in it"},
  };
  for (const Case& c : cases) {
    const Result result = korvel("merge " + c.shards + " -o refused");
    EXPECT_EQ(result.status, 5) << c.shards;
    EXPECT_NE(result.err.find("korvel merge: " + c.message), std::string::npos) << c.shards << "\n" << result.err;
    // A refused merge leaves no output folder, so a later command cannot take an empty one for a
    // result.
    EXPECT_FALSE(fs::exists(folder_ / "refused")) << c.shards;
  }
  // Kept to prove that the refused merge into s1 did not change the shard it would have
  // overwritten.
  const std::string shard1 = readBytes(folder_ / "s1/scan.json");
  EXPECT_EQ(korvel("merge s1 s2 s3 -o s1").status, 2);  // never over a shard
  EXPECT_EQ(readBytes(folder_ / "s1/scan.json"), shard1);
  EXPECT_EQ(korvel("merge s1 s2 s3 -o ''").status, 2);  // not the working folder
  EXPECT_FALSE(fs::exists(folder_ / "scan.csv"));
}

// A new user's scan: the warnings and the empirical band in scan.csv and scan.json beside each
// point's numbers (the digits of its tables), the pictures with the fixed parameters in their
// titles, a failed point as a gap with a note, and the pictures again from scan.csv and
// scan.json alone, as a merged scan has them.
TEST_F(CommandLine, AScanCarriesWarningsAndTheEmpiricalBandAndItsPicturesNeedOnlyItsTables) {
  writeBytes(folder_ / "scan.toml", "[projectile]\nelement = \"U\"\ncharge = 70\nenergy = 10\n"
                                    "[target]\nelement = \"C\"\nthickness = 0.1\n[stopping]\nmodel = \"off\"\n"
                                    "[scan]\nenergy = [0.001, 5, 20]\n");
  const Result scan = korvel("scan scan.toml -q -o uranium --plot svg");
  EXPECT_EQ(scan.status, 3) << scan.err;  // 0.001 MeV/u is refused
  EXPECT_NE(scan.err.find("korvel scan: 2 of 3 points lie outside the model's range; see the warnings column of "),
            std::string::npos) << scan.err;
  const auto rows = csvRows(folder_ / "uranium/scan.csv");
  // The header and three rows: the refused energy keeps its place as row 1, so 5 MeV/u is row 2
  // here and index 1 in the points of scan.json.
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::string>& header = rows[0];
  // The columns at the end are addressed from the back, because the number of columns before them
  // depends on the axes: size - 2 is the warnings column and size - 4 the lower edge of the band.
  EXPECT_EQ(std::vector<std::string>(header.end() - 4, header.end()),
            (std::vector<std::string>{"empirical_qmean_lowest", "empirical_qmean_highest", "warnings", "message"}));
  EXPECT_EQ(rows[2][2], "ok");
  // The cell is compared with its opening quotation mark, since csvRows hands it over as it stands
  // in the file.
  EXPECT_EQ(rows[2][header.size() - 2].rfind("\"ZP/v = 6.51 at 5.000 MeV/u exceeds 2; ", 0), 0u) << rows[2][header.size() - 2];
  EXPECT_EQ(rows[2][header.size() - 4], "59.76625");  // Schiwietz-Grande for solids, as a float
  // qmean_out is the last row's of the point's fractions.csv, digit for digit.
  const auto point = csvRows(folder_ / "uranium/E5/fractions.csv");
  // The column is looked up by its name, because its position in fractions.csv depends on how many
  // charge states come before it.
  const size_t qmeanOut = std::find(point.front().begin(), point.front().end(), "qmean_out") - point.front().begin();
  // Both cells are compared as text, so rounding the same number differently in the two tables
  // would fail.
  EXPECT_EQ(rows[2][4], point.back()[qmeanOut]);
  const auto json = nlohmann::json::parse(readBytes(folder_ / "uranium/scan.json"));
  const auto summary = nlohmann::json::parse(readBytes(folder_ / "uranium/E5/summary.json"));
  EXPECT_EQ(json["points"][1]["warnings"], summary["warnings"]);
  EXPECT_EQ(json["points"][1]["empirical"], summary["empirical"]);

  const std::string script = readBytes(folder_ / "uranium/scan_qmean.gp");
  EXPECT_NE(script.find("set title 'U^{70+} through C, 0.1 mg/cm^2: mean charge after the target'"), std::string::npos);
  EXPECT_NE(script.find("'1 of 3 points failed: gaps in the curves"), std::string::npos);
  // Two single quotes in a row are how gnuplot writes one inside a single-quoted string, so the
  // apostrophe in "model's" does not end the label early.
  EXPECT_NE(script.find("'2 of 3 points lie outside the model''s range: ringed"), std::string::npos);

  // Just the two tables are copied, without any point folder, so whatever the plot command draws
  // has to come from them.
  fs::create_directory(folder_ / "tables");
  for (const char* name : {"scan.csv", "scan.json"}) fs::copy_file(folder_ / "uranium" / name, folder_ / "tables" / name);
  const Result plot = korvel("plot tables --format svg");
  // Checked before the skip and before the exit status: the script has to be written, with the
  // same bytes, on a machine without gnuplot too.
  EXPECT_EQ(readBytes(folder_ / "tables/scan_qmean.gp"), script);
  if (std::system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_TRUE(fs::exists(folder_ / "tables/scan_qmean.svg"));
}

// U64+ at 11.4 MeV/u (the energy loss off), far below the equilibrium of the fits and slow for
// its charge: the warnings stand in the console summary between the distribution and the answers, in
// summary.json and under every picture; README's Xe26+ example, which starts with 28 electrons
// and loses them at once, has no 28-electron warning.
TEST_F(CommandLine, ARunOutsideTheModelsRangeSaysSoWhereverItsResultsAreRead) {
  const Result uranium = korvel("run -o u --projectile U --charge 64 --energy 11.4 --target C --thickness 1 --plot svg --stopping off");
  ASSERT_EQ(uranium.status, 0) << uranium.err;
  const std::string& text = uranium.out;
  // The positions of the texts in the output are compared below to check their order. A text that
  // is not found gives npos, the largest size_t, so a missing mean charge, band or warning fails
  // the comparison with whatever should follow it.
  const size_t empirical = text.find("Empirical equilibrium mean charge at 11.400 MeV/u: 70.76 to 73.49\n");
  const size_t warning = text.find("Warning: ZP/v = 4.33 at 11.400 MeV/u exceeds 2: ");
  // The printed figures alone would give 82.44 - 73.49 = 8.95, so the 8.96 is not computed from
  // the rounded numbers.
  const size_t band = text.find("Warning: the model's mean charge after the target 82.44 (still on its way to "
                                "equilibrium) lies 8.96 above the empirical band 70.76 to 73.49 at 11.400 MeV/u: trust "
                                "the empirical formulas here");
  // The capital E and the colon tell this line from the words "equilibrium" in the texts above it.
  const size_t answers = text.find("Equilibrium: ");
  EXPECT_LT(text.find("Mean charge 82.44"), empirical) << text;
  EXPECT_LT(empirical, warning) << text;
  EXPECT_LT(warning, band) << text;
  EXPECT_LT(band, answers) << text;
  // Without -q the warnings are part of the summary on standard output, and repeating them on
  // standard error would show them twice in a terminal. The quiet run further down has no summary,
  // so there they do go to standard error.
  EXPECT_EQ(uranium.err, "") << "the summary carries the warnings";
  const auto summary = nlohmann::json::parse(readBytes(folder_ / "u/summary.json"));
  EXPECT_EQ(summary["warnings"].size(), 3u) << summary["warnings"].dump();
  // The pictures carry the short form of the warning, without the explanation that follows the
  // colon on the console.
  for (const char* picture : {"fractions.gp", "mean_charge.gp", "configurations.gp"}) {
    EXPECT_NE(readBytes(folder_ / "u" / picture).find("set label '  ZP/v = 4.33 at 11.400 MeV/u exceeds 2'"),
              std::string::npos) << picture;
  }
  const Result quiet = korvel("run -q -o u-quiet --projectile U --charge 64 --energy 11.4 --target C --thickness 1 --stopping off");
  EXPECT_EQ(quiet.err.rfind("korvel run: warning: ZP/v = 4.33", 0), 0u) << quiet.err;

  // Xenon 26+ carries 54 - 26 = 28 electrons, exactly the most the model takes, so this run sits
  // on the edge where a warning could wrongly appear.
  const Result xenon = korvel("run -o xe --projectile Xe --charge 26 --energy 50 --target C --thickness 5");
  ASSERT_EQ(xenon.status, 0) << xenon.err;
  EXPECT_EQ(xenon.out.find("Warning"), std::string::npos) << xenon.out;
}

// README's quick start after `cmake --install` under a prefix of the user's: the installed korvel
// runs the installed example case, and the classic program the installed parameter file.
TEST_F(CommandLine, TheInstalledProgramsRunTheQuickStart) {
  // Installs into a folder inside the scratch folder, so no system folder is touched and no
  // special rights are needed. The log has a relative path and lands there because of the cd in
  // front.
  const std::string install = "cmake --install '" KORVEL_BINARY_DIR "' --prefix '" + (folder_ / "prefix").string() +
                              "' > install.log 2>&1";
  ASSERT_EQ(std::system(("cd '" + folder_.string() + "' && " + install).c_str()), 0) << readBytes(folder_ / "install.log");
  const std::string prefix = (folder_ / "prefix").string();
  // The installed bin folder is put first on the PATH, so the plain name korvel finds the
  // installed program even where another one is present.
  const std::string run = "cd '" + folder_.string() + "' && PATH='" + prefix + "/bin':\"$PATH\" korvel run '" + prefix +
                          "/share/korvel/examples/kr26.toml' --best 34 > out 2> err";
  ASSERT_EQ(std::system(run.c_str()), 0) << readBytes(folder_ / "err");
  EXPECT_NE(readBytes(folder_ / "out").find("Best thickness for 34+: 420 µg/cm² (76.18 %)\n"), std::string::npos)
      << readBytes(folder_ / "out");
  // The classic program reads ruziri.dat from the working folder and writes KOR06.PRN there, so it
  // gets a folder of its own with the installed parameter file in it.
  fs::create_directory(folder_ / "run");
  fs::copy_file(folder_ / "prefix/share/korvel/ruziri.dat", folder_ / "run/ruziri.dat");
  // Standard input comes from /dev/null, so a program that asked for input would meet its end at
  // once instead of waiting for a key.
  const std::string classic = "cd '" + (folder_ / "run").string() + "' && '" + prefix + "/bin/korvel' < /dev/null > out";
  EXPECT_EQ(std::system(classic.c_str()), 0);
  EXPECT_TRUE(fs::exists(folder_ / "run/KOR06.PRN"));
}

// --best on the console: a maximum at the exit says a thicker target gives more, a charge state
// that never reaches 1 % says so.
TEST_F(CommandLine, TheBestThicknessSaysWhenTheTargetEndsTooSoonOrTheStateNeverMatters) {
  // The value of --best is appended by each call. There is no -q, because the sentences looked for
  // are on the console.
  const std::string kr = "run -o kr --projectile Kr --charge 26 --energy 20 --target C --thickness 0.1 --best ";
  const Result rising = korvel(kr + "34");
  ASSERT_EQ(rising.status, 0) << rising.err;
  // The target of 0.1 mg/cm² is 100 µg/cm² thick, so a best thickness of 100 is the exit itself
  // and the true maximum may lie deeper. The percentage after the bracket is left open.
  EXPECT_NE(rising.out.find("Best thickness for 34+: 100 µg/cm² ("), std::string::npos) << rising.out;
  EXPECT_NE(rising.out.find("%); still rising at the exit: a thicker target gives more\n"), std::string::npos)
      << rising.out;
  // Krypton 26+ has 10 electrons and 20+ would have 16, so the ion would have to capture six more
  // on its way through, and the fraction of 20+ stays below 1 %.
  const Result never = korvel(kr + "20");
  ASSERT_EQ(never.status, 0) << never.err;
  EXPECT_NE(never.out.find("%); 20+ never exceeds 1 % in this run\n"), std::string::npos) << never.out;
}

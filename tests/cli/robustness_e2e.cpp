// The built korvel against what breaks programs: inputs that reach undefined paths, values
// outside what the model holds, folders of other runs and of the user, a second run into the
// same folder, and a run killed at any moment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/command_line_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kKrypton = "--projectile Kr --charge 26 --energy 20 --target C";

struct Refusal {
  const char* what;
  std::string arguments;
  int status;
  std::string message;
};

class Robustness : public CommandLine {
 protected:
  // A folder with a completed run's files (and the classic ones), whose bytes a refused run must leave.
  void completedRun(const std::string& folder) const {
    ASSERT_EQ(korvel(std::string("run -q --classic -o ") + folder + " " + kKrypton + " --thickness 0.2").status, 0);
  }

  // Starts korvel with `arguments` in the test's folder, standard streams to /dev/null.
  pid_t start(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = {KORVEL_BINARY_DIR "/korvel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
};

int waitFor(pid_t pid) {
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

// Each class of input the command line refuses, with its status and a message that names the
// input and what is accepted; none of them touches the folder of the completed run.
TEST_F(Robustness, RefusedInputsLeaveTheFolderAsItWas) {
  completedRun("kept");
  const auto before = folderFiles(folder_ / "kept");
  fs::create_directory(folder_ / "a-folder");
  writeBytes(folder_ / "micro.toml", "[projectile]\nelement = \"Kr\"\n\xC2\xB5 = 3\n");
  writeBytes(folder_ / "square.toml", "[target]\nthickness = 2 \xC2\xB2\n");
  writeBytes(folder_ / "header.toml", "[=x]\n");
  writeBytes(folder_ / "after-number.toml", "a=1'\xC2\xB5\n");
  writeBytes(folder_ / "s.dat", "10 27\n30 20\n");
  const std::string k = std::string(kKrypton) + " -o kept ";
  const Refusal cases[] = {
      {"a case path that is a folder", "run a-folder -o kept", 5, "a-folder: a folder, not a case file"},
      {"an endless case file", "run /dev/zero -o kept", 2, "/dev/zero: found more than 1048576 bytes"},
      {"a non-ASCII key", "run micro.toml -o kept", 2, "micro.toml:3:1: found a character outside ASCII"},
      {"a superscript after a value", "run square.toml -o kept", 2, "square.toml:2:15: found a character outside"},
      {"a header beginning with =", "run header.toml -o kept", 2, "header.toml:1:1: found a table header"},
      {"a quote after a number", "run after-number.toml -o kept", 2, "after-number.toml:1:5: found a character"},
      {"nan stopping points", k + "--thickness 1 --stopping-points nan 1 2 3", 2, "--stopping-points: found nan"},
      {"nan equilibrium tolerance", k + "--thickness 1 --equilibrium-tolerance nan", 2, "--equilibrium-tolerance"},
      {"a value given to a flag", k + "--thickness 1 --no-classic=nan", 2,
       "--no-classic: found a value after '='; accepted: the flag alone"},
      {"an infinite energy", "--projectile Kr --charge 26 --target C -o kept --thickness 1 --energy inf", 2, "--energy: found inf; accepted: a finite number"},
      {"an empty output folder", std::string(kKrypton) + " --thickness 1 -o ''", 2, "--output: found an empty value"},
      {"an empty element", "--thickness 1 -o kept --projectile '' --charge 26 --energy 20 --target C", 2,
       "--projectile: found an empty value"},
      {"points beside a table", k + "--thickness 1 --stopping-points 10 27 30 20 --stopping-table s.dat", 2,
       "--stopping-points excludes --stopping-table"},
      {"loose tolerances", k + "--thickness 1 --relative-tolerance 0.1 --absolute-tolerance 0.1", 2,
       "--relative-tolerance: found 0.1; accepted: 1.2e-07 to 0.001"},
      {"a loose absolute threshold", k + "--thickness 1 --absolute-tolerance 0.01", 2,
       "--absolute-tolerance: found 0.01; accepted: 0 to 0.001"},
      {"minimum above maximum step", k + "--thickness 1 --min-step 20 --max-step 10", 2,
       "--min-step: found a minimum step of 20 above the maximum step of 10"},
      {"minimum step beyond the target", k + "--thickness 0.0005 --min-step 0.6", 3,
       "--thickness: found 0.5 µg/cm²; accepted: a thickness of at least the smallest step, 0.6 µg/cm²"},
      {"a target thinner than the default minimum step", k + "--thickness 0.0005", 3,
       "--thickness: found 0.5 µg/cm²; accepted: a thickness of at least the smallest step, 1 µg/cm²"},
      {"a target lighter than an atom", k + "--thickness 1 --target-mass 1e-7", 3,
       "--target-mass: found 1e-07; accepted: a mass of 1 to 300 u"},
      {"a density beyond any solid", k + "--thickness 1 --density 1000", 3, "--density: found 1000; accepted:"},
      {"an energy beyond the formulas", "--projectile Kr --charge 26 --target C -o kept --thickness 1 --energy 1e30", 3,
       "--energy: found 1e+30; accepted: an energy of 0.01 MeV/u"},
      {"a thickness beyond any range", k + "--thickness 1e6", 3, "--thickness: found 1e+06"},
      {"a stopping line of no stopping", k + "--thickness 1 --stopping-points 10 1e-30 30 2e-30", 3,
       "--stopping-points: found [[10, 1e-30], [30, 2e-30]]; accepted: two points of energies"},
      {"a table extended beyond its rows to no stopping",
       "--projectile Kr --charge 26 --target C -o kept --thickness 1 --energy 200 --stopping-table s.dat", 3,
       "--stopping-table: found a table whose line gives -39.5 MeV/(mg/cm²) at the incident energy"},
      {"a ladder of too many steps (the calculation's own check)", k + "--thickness 1 --min-step 1e-5 --max-step 1e-5",
       3, "the calculation refuses it: maximum step (µg/cm²) ="},
      {"the root folder", std::string(kKrypton) + " --thickness 1 -o /", 5, "/: found the root folder"},
      {"the home folder", "--thickness 1 " + std::string(kKrypton) + " -o \"$HOME\"", 5, "found the home folder"},
  };
  for (const Refusal& c : cases) {
    const Result result = korvel("run " + (c.arguments.rfind("run ", 0) == 0 ? c.arguments.substr(4) : c.arguments));
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    EXPECT_EQ(result.err.find('\xE6'), std::string::npos) << c.what << ": a code page 437 byte\n" << result.err;
    EXPECT_TRUE(folderFiles(folder_ / "kept") == before) << c.what;
  }
}

// A run replaces the files of the run before it (its classic files too, when it writes none),
// refuses a folder with files korvel did not write unless forced, and then touches none of them.
TEST_F(Robustness, ARunRemovesOnlyTheFilesOfEarlierRuns) {
  completedRun("res");
  ASSERT_TRUE(fs::exists(folder_ / "res/KOR06.PRN"));
  ASSERT_EQ(korvel(std::string("run -q -o res ") + kKrypton + " --thickness 0.1").status, 0);
  EXPECT_FALSE(fs::exists(folder_ / "res/KOR06.PRN"));
  EXPECT_EQ(csvRows(folder_ / "res/fractions.csv").back()[0], "100");

  writeBytes(folder_ / "res/fractions.png", "the user's picture");
  writeBytes(folder_ / "res/KOR06.PRN", "a classic run's file");
  const Result refused = korvel(std::string("run -q -o res ") + kKrypton + " --thickness 0.2");
  EXPECT_EQ(refused.status, 5);
  EXPECT_NE(refused.err.find("found files that korvel did not write (KOR06.PRN, fractions.png)"), std::string::npos)
      << refused.err;
  EXPECT_EQ(csvRows(folder_ / "res/fractions.csv").back()[0], "100");
  ASSERT_EQ(korvel(std::string("run -q --force -o res ") + kKrypton + " --thickness 0.2").status, 0);
  EXPECT_EQ(readBytes(folder_ / "res/fractions.png"), "the user's picture");
  EXPECT_EQ(readBytes(folder_ / "res/KOR06.PRN"), "a classic run's file");
  EXPECT_EQ(csvRows(folder_ / "res/fractions.csv").back()[0], "200");
  // The working folder of the classic program holds its own files: -o . is refused.
  writeBytes(folder_ / "KOR06.PRN", "the classic program's results");
  EXPECT_EQ(korvel(std::string("run -q -o . ") + kKrypton + " --thickness 0.1").status, 5);
  EXPECT_EQ(readBytes(folder_ / "KOR06.PRN"), "the classic program's results");
}

// A run that stops leaves no summary.json and its tables under names that say so.
TEST_F(Robustness, ARunThatStopsLeavesItsTablesMarkedIncomplete) {
  completedRun("res");
  // Argon slowing down to below 1 MeV/u: the fractions no longer sum to 100 % (status 4).
  const Result run = korvel(
      "run -q -o res --projectile Ar --charge 10 --energy 1 --target C --thickness 100 --stopping-points 0.5 5 2 10");
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_NE(run.err.find("not 100 % within 0.1 percentage point"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder_ / "res/summary.json"));
  EXPECT_FALSE(fs::exists(folder_ / "res/fractions.csv"));
  EXPECT_FALSE(fs::exists(folder_ / "res/KOR06.PRN"));
  EXPECT_GT(csvRows(folder_ / "res/fractions.csv.incomplete").size(), 10u);
  // Neon slowing down to rest in nickel: the model gives it more electrons than the atom has.
  const Result slow = korvel("run -q -o slow --projectile Ne --charge 5 --energy 3 --target Ni --thickness 10");
  EXPECT_EQ(slow.status, 4) << slow.err;
  EXPECT_NE(slow.err.find("of the ions carry more electrons than the atom has"), std::string::npos) << slow.err;
  EXPECT_FALSE(fs::exists(folder_ / "slow/summary.json"));
  // The next run takes the folder back.
  ASSERT_EQ(korvel(std::string("run -q -o res ") + kKrypton + " --thickness 0.1").status, 0);
  EXPECT_FALSE(fs::exists(folder_ / "res/fractions.csv.incomplete"));
}

// The answer does not depend on the output spacing: the integration and its refreshes follow
// the standard ladder whatever the minimum step. Output thicknesses between its rungs (a minimum
// step of 7) restart the integrator there, which moves the fractions by its own error.
TEST_F(Robustness, TheOutputSpacingLeavesTheAnswer) {
  ASSERT_EQ(korvel(std::string("run -q -o fine ") + kKrypton + " --thickness 5").status, 0);
  for (const auto& [minimum, tolerance] : {std::pair{"500", 0.05}, std::pair{"7", 0.1}}) {
    ASSERT_EQ(korvel(std::string("run -q -o coarse ") + kKrypton + " --thickness 5 --min-step " + minimum).status, 0);
    std::map<std::string, std::vector<std::string>> fine;
    for (const auto& row : csvRows(folder_ / "fine/fractions.csv")) fine[row[0]] = row;
    int compared = 0;
    for (const auto& row : csvRows(folder_ / "coarse/fractions.csv")) {
      const auto match = fine.find(row[0]);
      if (match == fine.end() || row[0] == "thickness_ug_cm2") continue;
      for (size_t column = 2; column < 2 + 29; ++column) {
        EXPECT_NEAR(std::stod(row[column]), std::stod(match->second[column]), tolerance)
            << "minimum step " << minimum << ", thickness " << row[0] << ", column " << column;
      }
      ++compared;
    }
    EXPECT_GE(compared, 5) << minimum;
  }
}

// A second run into a folder in use stops at once with status 5 and names the first; a lock
// left by a process that has ended is taken over.
TEST_F(Robustness, OneRunAtATimeInAFolder) {
  fs::create_directory(folder_ / "res");
  writeBytes(folder_ / "res/.korvel-lock", std::to_string(::getpid()) + "\nkorvel run first.toml\n");
  const Result second = korvel(std::string("run -q -o res ") + kKrypton + " --thickness 0.1");
  EXPECT_EQ(second.status, 5);
  EXPECT_NE(second.err.find("in use by another korvel (process " + std::to_string(::getpid()) +
                            ": korvel run first.toml)"),
            std::string::npos)
      << second.err;
  EXPECT_FALSE(fs::exists(folder_ / "res/fractions.csv.incomplete"));

  const pid_t ended = start({"--version"});
  waitFor(ended);
  writeBytes(folder_ / "res/.korvel-lock", std::to_string(ended) + "\nkorvel run crashed.toml\n");
  EXPECT_EQ(korvel(std::string("run -q -o res ") + kKrypton + " --thickness 0.1").status, 0);
  EXPECT_FALSE(fs::exists(folder_ / "res/.korvel-lock"));

  // Two runs started together: one of them finds the folder in use.
  const std::vector<std::string> run = {"run", "-q", "-o", "both", "--projectile", "U", "--charge", "70", "--energy",
                                        "100", "--target", "Au", "--thickness", "50", "--min-step", "0.05"};
  int refused = 0;
  for (int attempt = 0; attempt < 20 && refused == 0; ++attempt) {
    const pid_t first = start(run);
    while (!fs::exists(folder_ / "both/.korvel-lock") && ::waitpid(first, nullptr, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const pid_t second = start(run);
    const int statuses[] = {waitFor(first), waitFor(second)};
    for (const int status : statuses) {
      EXPECT_TRUE(status == 0 || status == 5) << status;
      refused += status == 5 ? 1 : 0;
    }
  }
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(fs::exists(folder_ / "both/summary.json"));
}

// SIGKILL at any moment of a run leaves whole files of one completed run, or files marked
// incomplete and no summary.json: never a summary beside tables of another run.
TEST_F(Robustness, AKilledRunLeavesWholeFilesOrFilesMarkedIncomplete) {
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> delay(0, 40000);
  const std::vector<std::string> thicknesses = {"20", "30"};
  for (int kill = 0; kill < 40; ++kill) {
    const std::string& thickness = thicknesses[static_cast<size_t>(kill) % 2];
    const pid_t run = start({"run", "-q", "--classic", "-o", "res", "--projectile", "U", "--charge", "70", "--energy",
                             "100", "--target", "Au", "--thickness", thickness, "--min-step", "0.1"});
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(run, SIGKILL);
    waitFor(run);
    fs::remove(folder_ / "res/.korvel-lock");  // left by the killed run, as a crash leaves it
    if (!fs::exists(folder_ / "res")) continue;
    if (fs::exists(folder_ / "res/summary.json")) {
      // A whole run, this one or the one before: every table under its own name and of that run.
      const std::string summary = readBytes(folder_ / "res/summary.json");
      const size_t at = summary.find("\"thickness\": ");
      ASSERT_NE(at, std::string::npos);
      const std::string wholeRow = std::to_string(std::stoi(summary.substr(at + 13)) * 1000);
      for (const char* table : {"fractions.csv", "configurations.csv", "populations.csv"}) {
        ASSERT_TRUE(fs::exists(folder_ / "res" / table)) << table;
        EXPECT_EQ(csvRows(folder_ / "res" / table).back()[0], wholeRow) << table;
      }
      for (const auto& [name, bytes] : folderFiles(folder_ / "res")) {
        // (the manifest's own temporary name aside: bookkeeping, replaced by the next run)
        if (name.rfind(".korvel", 0) != 0) {
          EXPECT_EQ(name.find("incomplete"), std::string::npos) << name;
        }
      }
    } else {
      // No summary: a table under its own name is whole, of this run or of the one before
      // whose files were being removed.
      for (const char* table : {"fractions.csv", "configurations.csv", "populations.csv"}) {
        if (!fs::exists(folder_ / "res" / table)) continue;
        const std::string last = csvRows(folder_ / "res" / table).back()[0];
        EXPECT_TRUE(last == "20000" || last == "30000") << table << " ends at " << last;
      }
    }
  }
}

// korvel init never writes through a symbolic link nor over a file without --force.
TEST_F(Robustness, InitWritesNewFilesOnly) {
  fs::create_symlink(folder_ / "elsewhere.toml", folder_ / "dangling.toml");
  const Result through = korvel("init dangling.toml");
  EXPECT_EQ(through.status, 5);
  EXPECT_NE(through.err.find("dangling.toml exists already"), std::string::npos) << through.err;
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere.toml"));
  ASSERT_EQ(korvel("init --force dangling.toml").status, 0);
  EXPECT_FALSE(fs::is_symlink(folder_ / "dangling.toml"));
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere.toml"));
  writeBytes(folder_ / "mine.toml", "my case");
  EXPECT_EQ(korvel("init mine.toml").status, 5);
  EXPECT_EQ(readBytes(folder_ / "mine.toml"), "my case");
}

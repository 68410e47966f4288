/*
 * Checks the parameter file both as text and as a file on disk. The first tests fix the ten lines
 * column for column, read them back and collect the messages for files that cannot be read. The
 * others rewrite an existing file under awkward conditions: missing, read-only, linked, owned by
 * someone else or cut short by a size limit. The rule throughout is that a rewrite either replaces
 * the whole file, keeping its owner and mode, or returns false and leaves it as it was, with no
 * temporary behind.
 */
#include "input/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test and process (other build folders may run the same tests at the
// same time), removed afterwards.
class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("korvel-parameter-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process number may have left.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "ruziri.dat").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void put(const std::string& bytes) const {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // test goes on. Binary mode keeps CR LF as given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string bytes() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // The names in the folder besides the parameter file (a temporary left behind shows here).
  std::vector<std::string> others() const {
    std::vector<std::string> names;
    // Lists links by their own names without following them, so a link to no file is counted too.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename() != "ruziri.dat") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
  std::string path_;
};

// Runs `body` in a child process (for limits and identities the test process must keep) and
// gives its exit status; the child's status is 0 when `body` holds.
int inChild(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers copied from the test process, which would
  // otherwise run or print a second time.
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal gives −1, which cannot be mistaken for a result of `body`.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

RunParameters argonOnCarbon() {
  // The values survive the printed digits: 0.1 goes out as .10 and 1.0e-6 as .1000E-05, and both
  // read back to the same float. That is why the read test can compare for exact equality.
  RunParameters p;
  p.projectileCharge = 12.0f;
  p.projectileZ = 18.0f;
  p.projectileMass = 40.0f;
  p.targetZ = 6.0f;
  p.targetMass = 12.01f;
  p.energy = 10.0f;
  p.targetDensity = 2.25f;
  p.maxThickness = 0.1f;
  p.E1 = 12.5f;
  p.S1 = 1.25f;
  p.E2 = 5.0f;
  p.S2 = 2.5f;
  p.stoppingCorrection = 1;
  p.minStep = 0.25f;
  p.maxStep = 1000.0f;
  p.erel = 0.0001f;
  p.erabs = 0.000001f;
  p.fullReport = 1;
  p.linesPerPage = 64;
  return p;
}

// The file of argonOnCarbon(), column for column.
const std::string kArgonOnCarbonFile =
    "  12.  18.  40.   6.  12.01\r\n"
    "\r\n"
    "   10.000    2.250       .10\r\n"
    "\r\n"
    "   12.500    1.250    5.000    2.500  1\r\n"
    "\r\n"
    "   .250       .100E+04   .1000E-03   .1000E-05\r\n"
    "\r\n"
    "  1 64\r\n"
    "\r\n";

TEST_F(ParameterFileTest, WritesTheTenLinesInTheirColumnsWithCrLf) {
  put("old contents that are longer than the new ones will be, to see them go\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeParameterFile(argonOnCarbon(), path_));
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  // The text function and the file must agree byte for byte, so text taken from one stands for the
  // other.
  EXPECT_EQ(parameterText(argonOnCarbon()), kArgonOnCarbonFile);
  EXPECT_TRUE(others().empty());
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ParameterFileTest, ReadsBackEveryFieldThatWasWritten) {
  put(kArgonOnCarbonFile);
  const std::optional<RunParameters> read = readParameterFile(path_).params;
  ASSERT_TRUE(read);
  const RunParameters want = argonOnCarbon();
  EXPECT_EQ(read->projectileCharge, want.projectileCharge);
  EXPECT_EQ(read->projectileZ, want.projectileZ);
  EXPECT_EQ(read->projectileMass, want.projectileMass);
  EXPECT_EQ(read->targetZ, want.targetZ);
  EXPECT_EQ(read->targetMass, want.targetMass);
  EXPECT_EQ(read->energy, want.energy);
  EXPECT_EQ(read->targetDensity, want.targetDensity);
  EXPECT_EQ(read->maxThickness, want.maxThickness);
  EXPECT_EQ(read->E1, want.E1);
  EXPECT_EQ(read->S1, want.S1);
  EXPECT_EQ(read->E2, want.E2);
  EXPECT_EQ(read->S2, want.S2);
  EXPECT_EQ(read->stoppingCorrection, want.stoppingCorrection);
  EXPECT_EQ(read->minStep, want.minStep);
  EXPECT_EQ(read->maxStep, want.maxStep);
  EXPECT_EQ(read->erel, want.erel);
  EXPECT_EQ(read->erabs, want.erabs);
  EXPECT_EQ(read->fullReport, want.fullReport);
  EXPECT_EQ(read->linesPerPage, want.linesPerPage);
}

TEST_F(ParameterFileTest, ReadsHandEditedFieldsAndIgnoresTheLinesBetween) {
  // Blanks inside a field are ignored, the lines after the data lines may hold anything,
  // and a file with bare LF line ends reads the same.
  put("  12.  1 8 40.   6.  12.01\nnotes\n   10.000    2.250       .10\n*\n"
      "   12.500    1.250    5.000    2.500  1\n\n   .250       .100E+04   .1000E-03   .1000E-05\n\n"
      "  1 64\nlast\n");
  // Field 2 is "  1 8" and reads as 18. The mass after it sits one column early, so its field ends
  // in a blank, which is ignored as well.
  const std::optional<RunParameters> read = readParameterFile(path_).params;
  ASSERT_TRUE(read);
  EXPECT_EQ(read->projectileZ, 18.0f);
  EXPECT_EQ(read->projectileMass, 40.0f);
  EXPECT_EQ(read->linesPerPage, 64);
}

TEST_F(ParameterFileTest, AnyUnreadableFileGivesNoRecordAndSaysWhere) {
  struct Case {
    std::string contents;
    const char* problem;
  };
  const std::string lines1to8 = kArgonOnCarbonFile.substr(0, kArgonOnCarbonFile.find("  1 64"));
  const std::string line1 = "  12.  18.  40.   6.  12.01\r\n\r\n";
  const std::string lines5to10 = kArgonOnCarbonFile.substr(kArgonOnCarbonFile.find("\r\n   12.500") + 2);
  const Case cases[] = {
      {"", " line 1 is missing"},
      {lines1to8, " line 9 is missing"},
      {lines1to8 + "  1 64", " line 10 is missing"},
      {line1, " line 3 is missing"},
      {lines1to8 + "  1 **\r\n\r\n", " line 9, field 2 (lines per page): \"**\" is not an integer"},
      {line1 + "   ten.00    2.250      .10\r\n\r\n" + lines5to10,
       " line 3, field 1 (incident energy): \"ten.00\" is not a number"},
      {line1 + "   10.000     x.25      .10\r\n\r\n" + lines5to10,
       " line 3, field 2 (target density): \"x.25\" is not a number"},
      {"  12.  18.  40.   6.  1.E39\r\n\r\n", " line 1, field 5 (target mass): \"1.E39\" is out of range"},
      {"  12.  18.  40.   6.  12.01\r\n\r\n", " line 3 is missing"},
  };
  for (const Case& c : cases) {
    put(c.contents);
    const ParameterFileRead read = readParameterFile(path_);
    EXPECT_FALSE(read.params) << c.problem;
    EXPECT_EQ(read.problem, c.problem);
  }
  fs::remove(path_);
  // Here the reason comes from the system, not from the contents, and no line is named.
  const ParameterFileRead missing = readParameterFile(path_);
  EXPECT_FALSE(missing.params);
  EXPECT_EQ(missing.problem, " the file cannot be opened (No such file or directory)");
}

TEST_F(ParameterFileTest, ValuesTooWideForTheirFieldsWriteButDoNotReadBack) {
  put(kArgonOnCarbonFile);
  RunParameters p = argonOnCarbon();
  // The field is two characters wide, so 100 is written as two stars. The write still succeeds; it
  // is the next read that fails, since stars are not an integer.
  p.linesPerPage = 100;
  ASSERT_TRUE(writeParameterFile(p, path_));
  EXPECT_NE(bytes().find("\r\n  1 **\r\n"), std::string::npos);
  EXPECT_FALSE(readParameterFile(path_).params);

  p = argonOnCarbon();
  // "1000." needs five characters and the field has four, so it fills with stars while the
  // neighbouring columns stay in place.
  p.projectileMass = 1000.0f;
  ASSERT_TRUE(writeParameterFile(p, path_));
  EXPECT_EQ(bytes().substr(0, 27), "  12.  18. ****   6.  12.01");
  EXPECT_FALSE(readParameterFile(path_).params);
}

TEST_F(ParameterFileTest, NeverCreatesTheFile) {
  EXPECT_FALSE(writeParameterFile(argonOnCarbon(), path_));
  // Following the link would create the file it names. The writer must treat this like a missing
  // file, and absent.dat must not appear.
  fs::create_symlink("absent.dat", path_);  // a link to no file
  EXPECT_FALSE(writeParameterFile(argonOnCarbon(), path_));
  EXPECT_FALSE(fs::exists(folder_ / "absent.dat"));
  EXPECT_EQ(others().size(), 0u);
}

TEST_F(ParameterFileTest, AReadOnlyFileIsNotReplacedEvenByRoot) {
  put(kArgonOnCarbonFile);
  // Mode bits do not stop root, and replacing a file by renaming needs write access to the folder,
  // not to the file. A refusal here therefore depends on the writer looking at the mode itself.
  fs::permissions(path_, kReadOnly);
  RunParameters p = argonOnCarbon();
  // Differs from the stored record, so a rewrite that went through would show in the bytes.
  p.energy = 25.0f;
  EXPECT_FALSE(writeParameterFile(p, path_));
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  EXPECT_TRUE(others().empty());
}

TEST_F(ParameterFileTest, AFailedRewriteLeavesTheOldFileWhole) {
  // A file-size limit below the record's size makes the write of the temporary fail.
  put(kArgonOnCarbonFile);
  RunParameters p = argonOnCarbon();
  p.energy = 25.0f;
  // The limit would stay in force for later tests, hence the child. `body` holds when the write
  // fails, so status 0 means the failure was reported.
  EXPECT_EQ(inChild([&] {
              // The default action of this signal ends the process. Ignored, it lets the write
              // return an error that the writer can handle.
              std::signal(SIGXFSZ, SIG_IGN);
              // The record takes 166 bytes, so the write breaks off after 100, with part of the
              // data already in the temporary.
              const rlimit limit{100, 100};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              return !writeParameterFile(p, path_);
            }),
            0);
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  EXPECT_TRUE(others().empty());
}

TEST_F(ParameterFileTest, TemporariesAndLinksOfOthersAreNeverWrittenThrough) {
  // A planted link under the old fixed temporary name, and a stale temporary of an
  // interrupted run under a unique-looking name: both stay as they were.
  put(kArgonOnCarbonFile);
  const fs::path victim = folder_ / "victim";
  std::ofstream(victim, std::ios::binary) << "precious";
  // If the writer opened this name, it would follow the link and overwrite the victim.
  fs::create_symlink(victim, path_ + ".tmp");
  std::ofstream(path_ + ".AbC123", std::ios::binary) << "stale";
  RunParameters p = argonOnCarbon();
  p.energy = 25.0f;
  ASSERT_TRUE(writeParameterFile(p, path_));
  // Shows that the rewrite really took place, so the untouched files below are not just the result
  // of a refusal.
  EXPECT_EQ(readParameterFile(path_).params->energy, 25.0f);
  std::ifstream victimFile(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victimFile), {}), "precious");
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));
  std::ifstream staleFile(path_ + ".AbC123", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(staleFile), {}), "stale");
  // The victim, the link and the stale file; a fourth name would be a temporary left behind.
  EXPECT_EQ(others().size(), 3u);
}

TEST_F(ParameterFileTest, ALinkedFileIsReplacedInItsOwnFolder) {
  const fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere / "real.dat", std::ios::binary) << kArgonOnCarbonFile;
  // The target is relative, so it has to be resolved from the folder of the link, not from the
  // working directory.
  fs::create_symlink("elsewhere/real.dat", path_);
  RunParameters p = argonOnCarbon();
  p.energy = 25.0f;
  ASSERT_TRUE(writeParameterFile(p, path_));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(readParameterFile((elsewhere / "real.dat").string()).params->energy, 25.0f);
  // One entry means that the temporary, if it was made beside the real file, is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_EQ(others(), std::vector<std::string>{"elsewhere"});
}

TEST_F(ParameterFileTest, TheOwnerGroupAndModeAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  put(kArgonOnCarbonFile);
  // Neither number is root's, so a replacement left with the identity of the running process would
  // be noticed.
  ASSERT_EQ(::chown(path_.c_str(), 1234, 4321), 0);
  ::chmod(path_.c_str(), 0640);
  ASSERT_TRUE(writeParameterFile(argonOnCarbon(), path_));
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 4321u);
  // The mask drops the file type, which st_mode holds in its upper bits, and keeps the permission
  // and set-id bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ParameterFileTest, AFileWhoseOwnerCannotBeKeptIsNotReplaced) {
  // Root's file, writable by all, in a folder all may write: another user's rewrite would
  // make it his file, so it is refused and the file stays whole.
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  put(kArgonOnCarbonFile);
  ::chmod(path_.c_str(), 0666);
  ::chmod(folder_.c_str(), 0777);
  EXPECT_EQ(inChild([&] {
              // The group must go first: once the user is no longer root, the process may not
              // change its group. If either call fails, `body` returns false and the test fails,
              // instead of passing with root's rights still in place.
              if (::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
              return !writeParameterFile(argonOnCarbon(), path_);
            }),
            0);
  EXPECT_EQ(bytes(), kArgonOnCarbonFile);
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // The record offered is the same as the one on disk, so equal bytes alone would not reveal a
  // replacement; the owner does.
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_TRUE(others().empty());
}

}  // namespace

// Runs the built korvel-setup in a fresh folder with scripted standard input and compares its
// console text and the rewritten ruziri.dat byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test puts a ruziri.dat in the fixture's folder or leaves it out, feeds the answers as one
// string, and checks exit status, console text and the file afterwards. The statuses expected are
// 0 for a full run, 2 for a refused line count and 5 for a file that cannot be read or written. In
// the failing runs whatever file was there must keep its old bytes. The prompt constants are
// joined in the order the program shows them, so a missing piece shows where it stopped.
class SetupProgram : public ProgramFolder {
 protected:
  SetupProgram() : ProgramFolder("korvel-setup-") {}
  std::string run(const std::string& answers, int expectedStatus = 0) const {
    return runProgram("korvel-setup", answers, expectedStatus);
  }
  fs::path file() const { return folder_ / "ruziri.dat"; }
};

// A hand-edited file: values in their columns but not in the program's own notation.
const std::string kHandEdited =
    "  12.  18.  40.   6.  12.01\r\n"
    "\r\n"
    "   10.000    2.250       .10\r\n"
    "\r\n"
    "   12.500    1.250    5.000    2.500  0\r\n"
    "\r\n"
    " 0.25            1000.      1.0E-4    0.000001\r\n"
    "any note\r\n"
    "  0 64\r\n"
    "\r\n";

// The same values as the program writes them, with the report settings `line9`.
std::string rewritten(const std::string& line9) {
  return "  12.  18.  40.   6.  12.01\r\n"
         "\r\n"
         "   10.000    2.250       .10\r\n"
         "\r\n"
         "   12.500    1.250    5.000    2.500  0\r\n"
         "\r\n"
         "   .250       .100E+04   .1000E-03   .1000E-05\r\n"
         "\r\n" +
         line9 + "\r\n\r\n";
}

const std::string kQuestion =
    " \r\n"
    "  Want fully explained data and cross sections on first page of output? (NO/y)\r\n"
    "(Type 'return' for reduced printing, 'y' for this option ) ";
// The leading line end closes the question's line, which kQuestion leaves open for the answer.
const std::string kLineCountPrompt = "\r\n \r\n Enter number of lines per page of your printer : ";
const std::string kEnd = "\r\n \r\n  end of setup ...\r\n \r\n";

TEST_F(SetupProgram, RewritesOnlyTheReportSettings) {
  struct Case {
    const char* answers;
    std::string console;
    std::string line9;
  };
  // Only a y or Y in the first column with nothing but blanks after it selects the full printing,
  // so "yes" and " y" count as no, as does an input that ends at once. For the line count, the
  // words after 72 are ignored.
  const Case cases[] = {
      {"y\n60\n", kQuestion + kLineCountPrompt + kEnd, "  1 60"},
      {"Y \n  72  extra words\n", kQuestion + kLineCountPrompt + kEnd, "  1 72"},
      // Reduced printing keeps the line count of the file.
      {"\n", kQuestion + kEnd, "  0 64"},
      {"yes\n", kQuestion + kEnd, "  0 64"},
      {" y\n", kQuestion + kEnd, "  0 64"},
      {"", kQuestion + kEnd, "  0 64"},
  };
  for (const Case& c : cases) {
    writeBytes(file(), kHandEdited);
    EXPECT_EQ(run(c.answers), c.console) << c.answers;
    EXPECT_EQ(readBytes(file()), rewritten(c.line9)) << c.answers;
    // No temporary file is left beside the rewritten one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3) << c.answers;
  }
}

TEST_F(SetupProgram, ASecondRunWithTheSameAnswersLeavesTheFileAsItWas) {
  writeBytes(file(), kHandEdited);
  run("y\n60\n");
  const std::string first = readBytes(file());
  // This run reads the program's own notation instead of the hand-edited one, so it shows that
  // reading and writing agree.
  run("y\n60\n");
  EXPECT_EQ(readBytes(file()), first);
}

TEST_F(SetupProgram, AnUnreadableLineCountStopsBeforeTheFileIsWritten) {
  for (const char* answers : {"y\nsixty\n", "y\n"}) {
    writeBytes(file(), kHandEdited);
    const std::string console = run(answers, 2);
    // A search from position 0 that returns 0 is a prefix test; the rest of the message differs
    // between a typed word and an ended input.
    EXPECT_EQ(console.rfind(kQuestion + kLineCountPrompt + "\r\n Input error: an integer was expected", 0), 0u)
        << console;
    EXPECT_EQ(console.find("end of setup"), std::string::npos);
    EXPECT_EQ(readBytes(file()), kHandEdited) << answers;
  }
}

TEST_F(SetupProgram, AMissingOrUnreadableFileEndsBeforeAnyQuestion) {
  const std::string message = " Problem in reading data... check ruziri.dat\r\n ";
  EXPECT_EQ(run("y\n60\n", 5), message + "the file cannot be opened (No such file or directory)\r\n");
  EXPECT_FALSE(fs::exists(file()));

  writeBytes(file(), "  12.  18.  40.   6.  12.01\r\n\r\n");
  EXPECT_EQ(run("y\n60\n", 5), message + "line 3 is missing\r\n");
  EXPECT_EQ(readBytes(file()), "  12.  18.  40.   6.  12.01\r\n\r\n");
}

TEST_F(SetupProgram, ALineCountTheFileCannotHoldIsRefusedBeforeTheFileIsWritten) {
  for (const char* count : {"100", "-10"}) {
    writeBytes(file(), kHandEdited);
    const std::string console = run(std::string("y\n") + count + "\n", 2);
    EXPECT_EQ(console.rfind(kQuestion + kLineCountPrompt + "\r\n \r\n*****", 0), 0u) << console;
    // The count is right-aligned in 11 columns: "100" and "-10" both get 8 blanks before them.
    EXPECT_NE(console.find(" lines per page =" + std::string(11 - std::string(count).size(), ' ') + count +
                           " : the file holds -9 to 99"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("end of setup"), std::string::npos) << count;
    EXPECT_EQ(readBytes(file()), kHandEdited) << count;
  }
}

TEST_F(SetupProgram, AFailedWriteKeepsTheOldFileAndSkipsTheEndMessage) {
  writeBytes(file(), kHandEdited);
  // Only the file loses its write permission. The folder stays writable, so a rename over the file
  // could still succeed there, yet the run must fail.
  fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(run("y\n60\n", 5),
            kQuestion + kLineCountPrompt + "\r\n Problem in writing data... check ruziri.dat\r\n");
  EXPECT_EQ(readBytes(file()), kHandEdited);
}

}  // namespace

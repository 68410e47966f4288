// The console byte protocol (control column, open lines, line ends) and typed input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/flushed_text.h"
#include "text/console.h"

namespace {

// Checks the exact bytes a Console sends for formatted and free writes, and what it makes of typed
// lines. The fixture joins one console to string streams, while tests that need a fresh start for
// each case build their own. Line separation depends on what was written before, so the order of
// calls within a test is part of what it checks. Expected texts therefore carry a line end in
// front of a new line, not behind the old one.
class ConsoleTest : public ::testing::Test {
 protected:
  // Replaces the input instead of adding to it, so a test gives all its lines in one call before
  // the first read.
  void type(const std::string& lines) { in_.str(lines); }
  std::string shown() const { return out_.str(); }

  std::istringstream in_;
  std::ostringstream out_;
  // Must stay below both streams: members are built in declaration order and the console is given
  // references to them.
  Console console_{in_, out_};
};

TEST_F(ConsoleTest, SeparationIsEmittedWhenTheNewLineBegins) {
  const struct {
    const char* format;
    const char* bytes;
  } cases[] = {
      {"(' new line')", "\r\nnew line"},
      {"('xother')", "\r\nother"},  // any other character is a new line too
      {"('0after empty')", "\r\n\r\nafter empty"},
      {"('1page')", "\r\n\x0C\x08 \rpage"},
      {"('+over')", "\rover"},  // back to the line start
  };
  for (const auto& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    console.write("(' first')");
    // The first character of the formatted text is taken as control and not shown: '0' adds an
    // empty line, and '+' sends a carriage return without a line feed.
    console.write(c.format);
    EXPECT_EQ(out.str(), std::string("first") + c.bytes) << c.format;
  }
}

TEST(ConsoleOutput, GoesOutWhenFlushedBeforeInputIsReadAndAtTheEnd) {
  FlushedText shown;
  std::ostream out(&shown);
  std::istringstream in("y\n");
  Console console(in, out);
  console.write("(' one')");
  console.write("(' two')");
  EXPECT_TRUE(shown.flushes.empty());
  console.flush();
  console.write("(' ready? ',\\)");
  EXPECT_TRUE(console.askYes());  // the prompt is shown before the program waits
  console.write("(' last')");
  console.finish();
  // The first piece ends at "two" without a line end, because that is sent only when the prompt's
  // line begins. The last line has no successor, so finish() supplies its end.
  EXPECT_EQ(shown.flushes, (std::vector<std::string>{"one\r\ntwo", "\r\nready? ", "\r\nlast\r\n"}));
}

// With no earlier line to separate from, each case has one line end fewer than after a first line:
// '0' gives one instead of two, and '1' none.
TEST_F(ConsoleTest, TheFirstLineOfTheProcessHasNoLineFeedBeforeIt) {
  const struct {
    const char* format;
    const char* bytes;
  } cases[] = {
      {"(' a')", "a"},
      {"('0a')", "\r\na"},
      {"('1a')", "\x0C\x08 \ra"},
  };
  for (const auto& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    console.write(c.format);
    EXPECT_EQ(out.str(), c.bytes) << c.format;
  }
}

TEST_F(ConsoleTest, PromptKeepsTheLineOpenForTheNextOutput) {
  console_.write("(2X,'Projectile mass =',F4.0,' Change? (No/y) ',\\)", {40.0f});
  console_.write("(A,\\)", {" more "});  // continues the line: its first blank is shown
  // Free output brings a blank of its own for the control column. On an open line that blank is
  // shown, hence two blanks before the x.
  console_.writeFree({"x"});
  console_.write("(' next')");
  EXPECT_EQ(shown(), " Projectile mass = 40. Change? (No/y)  more  x\r\nnext");
}

TEST_F(ConsoleTest, AfterAReadTheNextLineStartsNormally) {
  type("n\n");
  console_.write("(A,\\)", {" (No/y) "});
  EXPECT_FALSE(console_.askYes());
  // The typed return has closed the prompt's line, so the leading blank is control again and is
  // not shown, unlike that of " more " in the test above.
  console_.write("(A,\\)", {" New value? "});
  EXPECT_EQ(shown(), "(No/y) \r\nNew value? ");
}

TEST_F(ConsoleTest, MultiLineStatementsAndEmptyLines) {
  // The two closing slashes leave two empty lines after b, and the free write then starts a line
  // of its own.
  console_.write("(' a'/' b'//)");
  console_.writeFree({" "});
  EXPECT_EQ(shown(), "a\r\nb\r\n\r\n\r\n ");
}

TEST_F(ConsoleTest, FinishEndsTheLastLineOnce) {
  console_.finish();
  EXPECT_EQ(shown(), "");  // nothing written, nothing to end
  console_.writeFree({" µg/cm²"});
  console_.finish();
  console_.finish();
  console_.write("(' again')");  // a fresh line: no separation before it
  // The two non-ASCII characters go out as one byte each, E6 and FD, not as UTF-8 sequences.
  EXPECT_EQ(shown(), " \xE6g/cm\xFD\r\nagain");
}

TEST_F(ConsoleTest, AnswersFollowTheYesRule) {
  type("Y   \nye\n y\n\ny\r\n");
  EXPECT_TRUE(console_.askYes());
  EXPECT_FALSE(console_.askYes());
  EXPECT_FALSE(console_.askYes());
  EXPECT_FALSE(console_.askYes());
  EXPECT_TRUE(console_.askYes());  // a typed CR LF line end
  // Reading the last line does not yet count as the end; only a read that finds nothing more sets
  // it.
  EXPECT_FALSE(console_.inputEnded());
  EXPECT_FALSE(console_.askYes());  // the end of the input is an empty line
  EXPECT_TRUE(console_.inputEnded());
}

TEST_F(ConsoleTest, NumberReadsWaitForAValue) {
  // Blank lines are skipped until something is typed. A lone comma or a slash is a null value that
  // returns the default passed in, so "/ 9" gives 3 and not 9. A D exponent is accepted: 1.5D2 is
  // 150.
  type("\n  \n\t\n2.5 junk\n,\n / 9\n1.5D2\n\n42\n,\n");
  EXPECT_EQ(console_.readReal(1.0f), 2.5f);
  EXPECT_EQ(console_.readReal(1.0f), 1.0f);
  EXPECT_EQ(console_.readReal(3.0f), 3.0f);
  EXPECT_EQ(console_.readReal(1.0f), 150.0f);
  EXPECT_EQ(console_.readInteger(0), 42);
  EXPECT_EQ(console_.readInteger(60), 60);
  EXPECT_FALSE(console_.inputEnded());
}

TEST(ConsoleReads, AFailedNumberReadGivesNoValueAfterItsMessage) {
  const struct {
    std::string typed;
    bool integer;
    const char* message;
  } cases[] = {
      {"abc def\n", false, " Input error: a number was expected, but \"abc\" was typed."},
      {"\n4.5\n", true, " Input error: an integer was expected, but \"4.5\" was typed."},
      {"", false, " Input error: a number was expected, but the input has ended."},
      {"\n \n", true, " Input error: an integer was expected, but the input has ended."},
      {"1e39\n", false, " Input error: \"1e39\" lies beyond the range of single-precision numbers."},
      {"99999999999\n", true, " Input error: \"99999999999\" lies beyond the range of 32-bit integers."},
      {std::string("a\0b\x1B[2J\n", 8), false,
       " Input error: a number was expected, but \"a<0x00>b<0x1B>[2J\" was typed."},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.typed);
    std::ostringstream out;
    Console console(in, out);
    console.write("(' prompt ',\\)");
    // The default is not a fallback for bad input: a failed read returns an empty optional, so the
    // caller can tell it from a null value.
    const bool read = c.integer ? console.readInteger(0).has_value() : console.readReal(0.0f).has_value();
    EXPECT_FALSE(read) << c.typed;
    EXPECT_EQ(out.str(), std::string("prompt \r\n") + c.message) << c.typed;
  }
}

TEST(ConsoleReads, RecordedLinesAreTheDisplayedText) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  console.writeFree({" before"});
  std::string record;
  console.recordLines(&record);
  console.writeFree({" stp=", 1.5f});
  console.write("(1X,'two'/' lines')");
  console.recordLines(nullptr);
  console.writeFree({" after"});
  // The record ends each line with a bare line feed and leaves out control characters, so 1X adds
  // no blank before "two". The real fills 15 columns.
  EXPECT_EQ(record, " stp=       1.500000\ntwo\nlines\n");
}

}  // namespace

// Field input of records, free-form number input and the yes rule of console answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/text_format.h"

namespace {

// Checks how typed or stored text turns into values: readFields for records laid out by a format,
// parseFreeReal and parseFreeInteger for free-form lines, and answerBuffer with isYes for answers.
// The record tests hand readFields a list of lines and an index that it advances, so successive
// reads go on where the last one stopped. Failure cases matter as much as good ones: they check
// the reported kind of problem and, for the free-form reads, that the target keeps its old value.
struct RealFieldCase {
  const char* format;
  const char* line;
  std::optional<float> value;  // nullopt: the read fails
};

// Shows the line as well as the format, since many rows share a format and differ only in the text
// read.
void PrintTo(const RealFieldCase& c, std::ostream* os) { *os << c.format << " \"" << c.line << '"'; }

class RealFieldTest : public ::testing::TestWithParam<RealFieldCase> {};

TEST_P(RealFieldTest, ReadsTheField) {
  const RealFieldCase& c = GetParam();
  const std::vector<std::string> lines{c.line};
  size_t next = 0;
  // No row expects -99, so a read that reports success without storing anything is caught.
  float value = -99.0f;
  const bool ok = static_cast<bool>(readFields(c.format, lines, next, {value}));
  // Fatal, because the comparison below dereferences the optional, which is empty for rows that
  // must fail.
  ASSERT_EQ(ok, c.value.has_value());
  if (ok) {
    EXPECT_EQ(value, *c.value);
    EXPECT_EQ(next, 1u);
  }
}

// Blanks are skipped, not read as zeros: "  50" under F6.2 is the digits 50 with two implied
// decimals, 0.50. In "  15E2" under F8.3 the three decimals apply to 15 first, giving .015, and
// the exponent makes it 1.5. The asterisks that formatLines writes for a number too wide for its
// field do not read back. An integer field may fill a float target.
INSTANTIATE_TEST_SUITE_P(
    Fields, RealFieldTest,
    ::testing::Values(
        RealFieldCase{"(F6.2)", "  50", 0.5f},  // no point: the last d digits are decimals
        RealFieldCase{"(F6.2)", "  5", 0.05f},  // a short line is padded with blanks
        RealFieldCase{"(F6.2)", "  1.5 ", 1.5f},
        RealFieldCase{"(F6.2)", "", 0.0f},  // an empty field is zero
        RealFieldCase{"(F6.2)", " -2.25", -2.25f},
        RealFieldCase{"(F4.0)", "1 8.", 18.0f},  // blanks inside a field are ignored
        RealFieldCase{"(F4.1)", "12345", 123.4f},  // exactly w columns
        RealFieldCase{"(F8.3)", "1.5E+03", 1500.0f},
        RealFieldCase{"(F8.3)", "  1.5d3", 1500.0f},
        RealFieldCase{"(F8.3)", "  1.5+03", 1500.0f},
        RealFieldCase{"(F8.3)", "  15E2", 1.5f},  // implied decimals apply to the mantissa
        RealFieldCase{"(E9.3)", " .123E-03", 0.000123f},
        RealFieldCase{"(G10.3)", " .150E+04 ", 1500.0f},
        RealFieldCase{"(G11.4)", "  .1000E-02", 0.001f},
        RealFieldCase{"(1X,F4.0)", "x12.", 12.0f},  // 1X skips a column
        RealFieldCase{"(I3)", "1 8", 18.0f},
        RealFieldCase{"(F4.0)", "****", std::nullopt},
        RealFieldCase{"(F4.0)", "abc", std::nullopt},
        RealFieldCase{"(F4.0)", "1.2.", std::nullopt},
        RealFieldCase{"(F6.0)", "1.5E", std::nullopt},
        RealFieldCase{"(I3)", "1.5", std::nullopt}));

TEST(FieldInput, ParameterRecordsReadBackWhatWasWritten) {
  // A record is written and read with the same format; the trailing '/' writes the empty
  // line and, when reading, consumes the line after the data line whatever it holds.
  float q = 18.0f, zp = 18.0f, ap = 40.0f, zt = 6.0f, at = 12.01f;
  std::vector<std::string> lines = formatLines("(4(1X,F4.0),1X,F6.2/)", {q, zp, ap, zt, at}).lines;
  ASSERT_EQ(lines, (std::vector<std::string>{"  18.  18.  40.   6.  12.01", ""}));
  // The text of this line must not matter: the trailing '/' skips it without reading a field.
  lines[1] = "anything";
  lines.push_back("  0 60");
  lines.push_back("");

  float read[5] = {};
  int32_t fullReport = -1, linesPerPage = -1;
  size_t next = 0;
  // One data line plus the line consumed by '/' moves next from 0 to 2, where the second record
  // starts.
  ASSERT_TRUE(readFields("(4(1X,F4.0),1X,F6.2/)", lines, next, {read[0], read[1], read[2], read[3], read[4]}));
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(read[0], q);
  EXPECT_EQ(read[2], ap);
  // Exact equality holds because the field text 12.01 and the literal 12.01f both convert to the
  // nearest float.
  EXPECT_EQ(read[4], at);
  ASSERT_TRUE(readFields("(2(1X,I2)/)", lines, next, {fullReport, linesPerPage}));
  EXPECT_EQ(fullReport, 0);
  EXPECT_EQ(linesPerPage, 60);
  EXPECT_EQ(next, 4u);
  // next is now 4, the number of lines, so no data line is left.
  EXPECT_FALSE(readFields("(2(1X,I2)/)", lines, next, {fullReport, linesPerPage}));  // end of input
}

TEST(FieldInput, MissingLineAfterTheDataLineFails) {
  const std::vector<std::string> lines{"  1 60"};
  int32_t a = 0, b = 0;
  size_t next = 0;
  const FieldRead read = readFields("(2(1X,I2)/)", lines, next, {a, b});
  EXPECT_EQ(read.problem, FieldProblem::MissingLine);
  // The index of the line that was needed but absent, here equal to the number of lines given.
  EXPECT_EQ(read.line, 1u);
  // Set back by hand so that the second read starts at the data line whatever the failed one did
  // to the index.
  next = 0;
  EXPECT_TRUE(readFields("(2(1X,I2))", lines, next, {a, b}));
  EXPECT_EQ(b, 60);
}

TEST(FieldInput, AFailedReadSaysWhereAndWhatWasFound) {
  const struct {
    const char* format;
    std::vector<std::string> lines;
    FieldProblem problem;
    size_t line;
    size_t field;
    const char* found;  // the field's columns without the blanks around them
  } cases[] = {
      {"(2(1X,F4.1))", {"  1.5  x 5"}, FieldProblem::NotANumber, 0, 1, "x 5"},
      {"(/1X,I2,1X,I2)", {"", "  1 .5"}, FieldProblem::NotAnInteger, 1, 1, ".5"},
      {"(F8.0)", {"  1.E+39"}, FieldProblem::OutOfRange, 0, 0, "1.E+39"},
      {"(I11)", {"-2147483649"}, FieldProblem::OutOfRange, 0, 0, "-2147483649"},
      {"(I2/I2)", {" 1"}, FieldProblem::MissingLine, 1, 0, ""},
      {"(I2)", {}, FieldProblem::MissingLine, 0, 0, ""},
      {"(I2,Q)", {" 1"}, FieldProblem::MalformedFormat, 0, 0, ""},
      {"(A2)", {"ab"}, FieldProblem::WrongTarget, 0, 0, "ab"},
  };
  for (const auto& c : cases) {
    float a = 0.0f, b = 0.0f;
    size_t next = 0;
    const FieldRead read = readFields(c.format, c.lines, next, {a, b});
    EXPECT_EQ(read.problem, c.problem) << c.format;
    EXPECT_EQ(read.line, c.line) << c.format;
    EXPECT_EQ(read.field, c.field) << c.format;
    EXPECT_EQ(read.found, c.found) << c.format;
  }
}

struct FreeRealCase {
  std::string line;
  FreeNumber result;
  float value;  // the value after the read (starting from 7)
};

void PrintTo(const FreeRealCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class FreeRealTest : public ::testing::TestWithParam<FreeRealCase> {};

TEST_P(FreeRealTest, ParsesTheLine) {
  // Console::readNumber likewise passes in a copy of the current value, so a parser must store
  // only on Value; 7 has to survive the other results.
  float value = 7.0f;
  EXPECT_EQ(parseFreeReal(GetParam().line, value), GetParam().result);
  EXPECT_EQ(value, GetParam().value);
}

// A blank, tab, comma or slash ends the item, so "2.5 junk" is a number and "2.5junk" is not.
// Digits and exponent are judged together: 400 zeros and a 1 make 1e-401, which with e300 is
// 1e-101 and rounds to 0, but with e450 is 1e49 and out of range. Too small is a value, too large
// is not. A malformed item such as "1e39x" is reported as malformed even if its number is too
// large.
INSTANTIATE_TEST_SUITE_P(
    Lines, FreeRealTest,
    ::testing::Values(
        FreeRealCase{"2.5 junk", FreeNumber::Value, 2.5f},
        FreeRealCase{" \t 2.5", FreeNumber::Value, 2.5f},
        FreeRealCase{"1.5,2", FreeNumber::Value, 1.5f},
        FreeRealCase{"1.5/", FreeNumber::Value, 1.5f},
        FreeRealCase{"42", FreeNumber::Value, 42.0f},  // an integer is fine for a real
        FreeRealCase{"+.5", FreeNumber::Value, 0.5f},
        FreeRealCase{"1.5D2", FreeNumber::Value, 150.0f},
        FreeRealCase{"-3e-1", FreeNumber::Value, -0.3f},
        FreeRealCase{"2.E+1", FreeNumber::Value, 20.0f},
        FreeRealCase{"1e-60", FreeNumber::Value, 0.0f},  // below the float range
        FreeRealCase{"", FreeNumber::Empty, 7.0f},
        FreeRealCase{" \t ", FreeNumber::Empty, 7.0f},
        FreeRealCase{",", FreeNumber::Unchanged, 7.0f},
        FreeRealCase{"  / 3", FreeNumber::Unchanged, 7.0f},
        FreeRealCase{"abc", FreeNumber::Malformed, 7.0f},
        FreeRealCase{"2.5junk", FreeNumber::Malformed, 7.0f},
        FreeRealCase{".", FreeNumber::Malformed, 7.0f},
        FreeRealCase{"1e", FreeNumber::Malformed, 7.0f},
        FreeRealCase{"1.5+03", FreeNumber::Malformed, 7.0f},  // typed exponents need E or D
        // Beyond the float range: told apart from a malformed item.
        FreeRealCase{"1e39", FreeNumber::OutOfRange, 7.0f},
        FreeRealCase{"-3.41e38", FreeNumber::OutOfRange, 7.0f},
        FreeRealCase{"3.4028235e38", FreeNumber::Value, 3.4028235e38f},
        FreeRealCase{"1e99999999999999999999", FreeNumber::OutOfRange, 7.0f},
        FreeRealCase{"1e-99999999999999999999", FreeNumber::Value, 0.0f},
        FreeRealCase{"0." + std::string(400, '0') + "1e300", FreeNumber::Value, 0.0f},  // 1e-101
        FreeRealCase{"0." + std::string(400, '0') + "1e450", FreeNumber::OutOfRange, 7.0f},
        FreeRealCase{"1e39x", FreeNumber::Malformed, 7.0f}));

TEST(FreeInput, Integers) {
  const struct {
    const char* line;
    FreeNumber result;
    int32_t value;
  } cases[] = {
      {"42", FreeNumber::Value, 42},           {" -7 lines", FreeNumber::Value, -7},
      {"+60,", FreeNumber::Value, 60},         {",", FreeNumber::Unchanged, 5},
      {"\t", FreeNumber::Empty, 5},            {"4.0", FreeNumber::Malformed, 5},
      {"1e3", FreeNumber::Malformed, 5},       {"99999999999", FreeNumber::OutOfRange, 5},
      {"-2147483648", FreeNumber::Value, -2147483647 - 1},  {"-2147483649", FreeNumber::OutOfRange, 5},
      {"+-1", FreeNumber::Malformed, 5},       {"x", FreeNumber::Malformed, 5},
  };
  for (const auto& c : cases) {
    // No row parses to 5, so a 5 afterwards shows that the target was left alone.
    int32_t value = 5;
    EXPECT_EQ(parseFreeInteger(c.line, value), c.result) << '"' << c.line << '"';
    EXPECT_EQ(value, c.value) << '"' << c.line << '"';
  }
}

// Console::readNumber quotes this item in its error messages. It skips leading blanks and tabs,
// ends at a blank or comma, and is empty for a blank line.
TEST(FreeInput, ItemForMessages) {
  EXPECT_EQ(freeInputItem("  abc def"), "abc");
  EXPECT_EQ(freeInputItem("\t4.5,1"), "4.5");
  EXPECT_EQ(freeInputItem("   "), "");
}

// The answer is cut or padded with blanks to two characters, and yes means y or Y followed by a
// blank. So "y maybe" counts as yes but "yes" does not, because its second character is e. An
// empty line becomes two blanks and means no, which Console::askYes relies on at the end of the
// input.
TEST(Answers, YesRuleOnTheFirstTwoCharacters) {
  const struct {
    const char* line;
    bool yes;
  } cases[] = {
      {"Y   ", true}, {"y", true},   {"Y", true},  {"y maybe", true}, {"ye", false}, {"yes", false},
      {" y", false},  {"", false},   {"n", false}, {"Yy", false},     {"\ty", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isYes(answerBuffer(c.line)), c.yes) << '"' << c.line << '"';
  EXPECT_EQ(answerBuffer(""), "  ");
  EXPECT_EQ(answerBuffer("yes"), "ye");
}

}  // namespace

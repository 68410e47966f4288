// Line formats and free-form output: exact texts, column for column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/text_format.h"

namespace {

// One format with its values and the lines they must give. The C++ type of each literal is part of
// the case: 0.5f is a float, 0.1 a double, 7 an integer and "x" a text, and the digits written or
// the asterisks depend on it.
struct FormatCase {
  const char* format;
  std::vector<FieldValue> values;
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase. A failing case is then named by its format and not by a dump of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }

class LineFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The whole list of lines is compared, so a missing or an extra empty line fails like a wrong
// column does.
TEST_P(LineFormatTest, WritesExpectedLines) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatLines(c.format, std::span<const FieldValue>(c.values)).lines, c.lines);
}

// The largest float under 0.125, about 0.1249999925. Rounding it first to 7 digits would give
// .1250000 and then .13; one rounding of the stored value gives .12. The tie 0.125f itself goes up
// to .13.
const float kJustBelowEighth = std::nextafter(0.125f, 0.0f);

// The sign and the point take columns too: -1.5 in F4.2 needs the five of "-1.50". In F12.9 the
// float 0.1f, stored as about 0.10000000149, would end in 1 if its digits were not cut off at
// seven and filled up with zeros.
INSTANTIATE_TEST_SUITE_P(
    FixedPoint, LineFormatTest,
    ::testing::Values(
        FormatCase{"(F6.2)", {0.5f}, {"   .50"}},  // no zero before the point
        FormatCase{"(F6.2)", {0.05f}, {"   .05"}},
        FormatCase{"(F6.2)", {0.0f}, {"   .00"}},
        FormatCase{"(F4.0)", {0.3f}, {"  0."}},  // the only digit of the field
        FormatCase{"(F4.0)", {0.7f}, {"  1."}},
        FormatCase{"(F4.0)", {18.0f}, {" 18."}},
        FormatCase{"(F8.3)", {1.5f}, {"   1.500"}},
        FormatCase{"(F6.2)", {-0.5f}, {"  -.50"}},
        FormatCase{"(F4.0)", {-2.5f}, {" -3."}},  // half up on the magnitude
        FormatCase{"(F5.2)", {0.125f}, {"  .13"}},
        FormatCase{"(F5.2)", {kJustBelowEighth}, {"  .12"}},  // rounded once, on the exact value
        FormatCase{"(F9.2)", {123456.78f}, {"123456.80"}},    // 7 significant digits, then zeros
        FormatCase{"(F12.9)", {0.1f}, {"  .100000000"}},
        FormatCase{"(F6.2)", {9.999f}, {" 10.00"}},
        FormatCase{"(F4.0)", {12345.0f}, {"****"}},  // too wide
        FormatCase{"(F4.2)", {-1.5f}, {"****"}},
        FormatCase{"(F4.0)", {7}, {"  7."}},  // an integer value is written as a real
        FormatCase{"(F20.15)", {0.1}, {"    .100000000000000"}},  // double: 16 digits
        FormatCase{"(F4.0)", {NAN}, {"****"}}));

// The mantissa lies between .1 and 1, so the exponent is one higher than in the usual notation:
// 1234.5 is .12345 x 10^4 and 1.0e-30f ends in E-29. The exponent part takes four columns, which
// makes .123E+04 eight wide, too many for E7.3. E14.9 is filled exactly, with 7 digits of the
// float and two zeros.
INSTANTIATE_TEST_SUITE_P(
    Exponent, LineFormatTest,
    ::testing::Values(
        FormatCase{"(E10.3)", {1234.5f}, {"  .123E+04"}},
        FormatCase{"(E9.3)", {0.000123f}, {" .123E-03"}},
        FormatCase{"(E9.3)", {0.0f}, {" .000E+00"}},
        FormatCase{"(E9.3)", {0.9996f}, {" .100E+01"}},  // the carry raises the exponent
        FormatCase{"(E10.3)", {-1234.5f}, {" -.123E+04"}},
        FormatCase{"(E10.3)", {1.0e-30f}, {"  .100E-29"}},
        FormatCase{"(E10.3)", {1.0e-120}, {"  .100-119"}},  // three exponent digits, no letter
        FormatCase{"(E10.3)", {1.0e120}, {"  .100+121"}},
        FormatCase{"(E7.3)", {1234.5f}, {"*******"}},
        FormatCase{"(E14.9)", {0.3f}, {".300000000E+00"}}));

// With |v| = 0.d1d2... x 10^e, Gw.d writes d significant digits with d - e decimals when e is 0 to
// d, in w - 4 columns followed by four blanks; otherwise it takes the E form. In G10.3, 123.4 has
// e = 3 and no decimals, while 1500 has e = 4 and becomes .150E+04. G6.3 leaves two columns for
// "-99.9", hence the asterisks.
INSTANTIATE_TEST_SUITE_P(
    General, LineFormatTest,
    ::testing::Values(
        FormatCase{"(G10.3)", {0.5f}, {"  .500    "}},
        FormatCase{"(G10.3)", {1.5f}, {"  1.50    "}},
        FormatCase{"(G10.3)", {123.4f}, {"  123.    "}},
        FormatCase{"(G10.3)", {1500.0f}, {"  .150E+04"}},
        FormatCase{"(G10.3)", {0.0123f}, {"  .123E-01"}},
        FormatCase{"(G10.3)", {0.0f}, {"  .000    "}},
        FormatCase{"(G10.3)", {9.9996f}, {"  10.0    "}},  // carry: one decimal dropped
        FormatCase{"(G10.3)", {999.6f}, {" 1000.    "}},  // carry without a decimal to drop
        FormatCase{"(G10.3)", {0.0999f}, {"  .999E-01"}},  // form chosen before rounding
        FormatCase{"(G10.3)", {0.9996f}, {"  1.00    "}},
        FormatCase{"(G10.3)", {-9.9996f}, {" -10.0    "}},
        FormatCase{"(G10.5)", {11.4f}, {"11.400    "}},
        FormatCase{"(G11.4)", {0.001f}, {"  .1000E-02"}},
        FormatCase{"(G9.3)", {2.5e-4f}, {" .250E-03"}},
        FormatCase{"(G6.3)", {-99.9f}, {"******"}}));

INSTANTIATE_TEST_SUITE_P(
    IntegersAndTexts, LineFormatTest,
    ::testing::Values(
        FormatCase{"(I2.2)", {7}, {"07"}},
        FormatCase{"(I4.3)", {5}, {" 005"}},
        FormatCase{"(I4.2)", {-7}, {" -07"}},
        FormatCase{"(I3)", {-5}, {" -5"}},
        FormatCase{"(I2)", {0}, {" 0"}},
        FormatCase{"(I2)", {123}, {"**"}},
        FormatCase{"(I11)", {-2147483647 - 1}, {"-2147483648"}},
        FormatCase{"(A)", {"ab"}, {"ab"}},
        FormatCase{"(A5)", {"abc"}, {"  abc"}},
        FormatCase{"(A3)", {"abcdef"}, {"abc"}},
        FormatCase{"(A4)", {"cm²"}, {" cm\xFD"}},  // code page 437 before widths are counted
        FormatCase{"('don''t')", {}, {"don't"}},
        FormatCase{"(1X,'(µg/cm²)',I2)", {5}, {" (\xE6g/cm\xFD) 5"}},
        FormatCase{"(3X,'a',2X)", {}, {"   a  "}},
        FormatCase{"(6('-'))", {}, {"------"}},
        FormatCase{"(2I3)", {1, 2}, {"  1  2"}},
        FormatCase{"(f6.2,i3)", {1.5f, 4}, {"  1.50  4"}},  // lower-case letters
        FormatCase{"( 1X , I2 ,'a b' )", {4}, {"  4a b"}},
        // A value of the wrong kind for its descriptor fills the field with asterisks.
        FormatCase{"(I3,F4.1,A2)", {1.5f, "x", 2}, {"*********"}}));

// Values left over at the closing parenthesis start a new line at the reversion point. In the
// first reversion case one pass takes 1 + 3 values, the next three more, and the last stops after
// the eighth. In "(I2,2('-'))" the value 2 is dropped: the group reverted to takes no value, so
// repeating it would never end. In "(I2/I2)" the slash has already opened the second line when the
// values run out, so an empty line remains.
INSTANTIATE_TEST_SUITE_P(
    ProcessingRules, LineFormatTest,
    ::testing::Values(
        // Texts up to the first data descriptor without a value are still written.
        FormatCase{"(' h ',I2,' mn ',I2,' s')", {1}, {" h  1 mn "}},
        FormatCase{"('a',I2,'b')", {}, {"a"}},
        // Reversion to the last outermost group, with its repeat count.
        FormatCase{"(F4.1,3(1X,F3.1))", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f},
                   {" 1.0 2.0 3.0 4.0", " 5.0 6.0 7.0", " 8.0 "}},  // 1X comes before the stop
        FormatCase{"(I1,2(1X,I1),'|')", {1, 2, 3, 4, 5}, {"1 2 3|", " 4 5|"}},
        FormatCase{"(I3)", {1, 2, 3}, {"  1", "  2", "  3"}},  // no group: from the start
        FormatCase{"(1X,2(I1,2('-')))", {1, 2}, {" 1--2--"}},  // nested groups
        FormatCase{"(I2,2('-'))", {1, 2}, {" 1--"}},           // a group without data ends it
        FormatCase{"(F4.1/)", {1.5f}, {" 1.5", ""}},           // trailing '/': an empty line
        FormatCase{"('a'//'b')", {}, {"a", "", "b"}},
        FormatCase{"(F4.0/2X,'x=',F4.0)", {1.0f, 2.0f}, {"  1.", "  x=  2."}},
        FormatCase{"(I2/I2)", {1}, {" 1", ""}}));

TEST(LineFormat, TheWordsOfThePrograms) {
  EXPECT_EQ(formatLines("(2X,'begin time =',2X,I2,' h ',I2,' mn ',I2,' s')", {9, 5, 30}).lines,
            std::vector<std::string>{"  begin time =   9 h  5 mn 30 s"});
  EXPECT_EQ(formatLines("(2X,I2.2,'/',I2.2,'/',I4,21X,'KORVEL')", {3, 7, 1997}).lines,
            std::vector<std::string>{"  03/07/1997                     KORVEL"});
  // Each charge gets a column of ten: three blanks, five characters such as "(18+)" and two
  // blanks. Seven values use up the repeated group in a single pass, so there is one line.
  EXPECT_EQ(formatLines("(1X,'(µg/cm²) ',7(3X,'(',I2,'+)',2X))", {18, 17, 16, 15, 14, 13, 12}).lines,
            std::vector<std::string>{
                " (\xE6g/cm\xFD)    (18+)     (17+)     (16+)     (15+)     (14+)     (13+)     (12+)  "});
  EXPECT_EQ(formatLines("(80('*'))", {}).lines, std::vector<std::string>{std::string(80, '*')});
}

// The first pass takes 1 + 10 values. The other ten revert to the group 10(1X,F6.2), not to F9.2,
// so the second line begins with the blank of 1X and its columns do not line up with those above.
TEST(LineFormat, TwentyOneValuesOnTwoLines) {
  std::vector<FieldValue> values;
  for (int32_t i = 1; i <= 21; ++i) values.emplace_back(static_cast<float>(i));
  const FormattedLines result = formatLines("(F9.2,10(1X,F6.2))", std::span<const FieldValue>(values));
  // Stops the test here if the count is wrong, since the lines are indexed next.
  ASSERT_EQ(result.lines.size(), 2u);
  EXPECT_EQ(result.lines[0], "     1.00   2.00   3.00   4.00   5.00   6.00   7.00   8.00   9.00  10.00  11.00");
  EXPECT_EQ(result.lines[1], "  12.00  13.00  14.00  15.00  16.00  17.00  18.00  19.00  20.00  21.00");
}

TEST(LineFormat, BackslashKeepsTheLineOpen) {
  const FormattedLines prompt = formatLines("(2X,'Target density (g/cm3) =',F6.3,' Change? (No/y) ',\\)", {2.7f});
  EXPECT_EQ(prompt.lines, std::vector<std::string>{"  Target density (g/cm3) = 2.700 Change? (No/y) "});
  EXPECT_TRUE(prompt.keepOpen);
  // The format restarts for a second text, which therefore starts a new line.
  const FormattedLines twoTexts = formatLines("(A,\\)", {" Want to change again?", " (No/y) "});
  EXPECT_EQ(twoTexts.lines, (std::vector<std::string>{" Want to change again?", " (No/y) "}));
  // The flag speaks for the last line; the one before it was ended by the new pass.
  EXPECT_TRUE(twoTexts.keepOpen);
  EXPECT_FALSE(formatLines("(A)", {" x"}).keepOpen);
}

TEST(LineFormat, AMalformedFormatIsReportedAndWritesNothing) {
  const struct {
    // A std::string and not a pointer, because one format holds a zero byte, at which a C string
    // would end; its length 9 is given explicitly.
    std::string format;
    // The full message. Columns count from 1, and a missing ')' is placed one past the end: column
    // 4 for "(I2". The outer parenthesis is not a group, so in the nesting case the eleventh group
    // opens at column 12. In the 1000(1000(1000X)) case each count is allowed but the product is
    // not, so that message names no column.
    const char* error;
  } cases[] = {
      {"(2X,'a',Q)", "unknown descriptor 'Q' at column 9"},
      {"(I2,H)", "unknown descriptor 'H' at column 5"},
      {std::string("(I2,\0,I3)", 9), "unknown descriptor byte 0x00 at column 5"},
      {"(I2 I3)", "expected ',' at column 5"},
      {"(,I2)", "unexpected ',' at column 2"},
      {"(I2,,I3)", "unexpected ',' at column 5"},
      {"(I2,)", "expected a descriptor after ',' at column 5"},
      {"(I2", "missing ')' at column 4"},
      {"(2(I2)", "missing ')' at column 7"},
      {"I2", "expected '(' at column 1"},
      {"(I2))", "unexpected ')' after the closing ')' at column 5"},
      {"('abc)", "text opened here has no closing quote at column 2"},
      {"(F6)", "missing '.d' after 'F6' at column 2"},
      {"(F)", "missing width after 'F' at column 2"},
      {"(F6.)", "missing digits after '.' at column 5"},
      {"(E9.0)", "'E' needs at least one digit at column 2"},
      {"(I0)", "width of 0 at column 2"},
      {"(0I2)", "repeat count of 0 at column 2"},
      {"(2())", "empty group at column 3"},
      {"(3'a')", "repeat count before a text (write n('text')) at column 2"},
      // Bounds: numbers at most 1000, groups at most 10 deep, a bounded pass.
      {"(2147483648X)", "number larger than 1000 at column 2"},
      {"(999999999X)", "number larger than 1000 at column 2"},
      {"(F5.2147483000)", "number larger than 1000 at column 5"},
      {"(1001X)", "number larger than 1000 at column 2"},
      {"(" + std::string(11, '(') + "I2" + std::string(12, ')'), "groups nested deeper than 10 at column 12"},
      {"(1000(1000(1000X)))", "one pass of the format exceeds 100000 items and columns"},
      {"(1000(1000(1000())))", "empty group at column 16"},
  };
  for (const auto& c : cases) {
    // Values are passed so that a sound beginning could write something: "(2X,'a',Q)" must not
    // leave its 'a' behind.
    const FormattedLines result = formatLines(c.format, {1, 2.5f});
    EXPECT_EQ(result.error, c.error) << c.format;
    EXPECT_TRUE(result.lines.empty()) << c.format;
    EXPECT_FALSE(result.keepOpen) << c.format;
  }
  // At the bounds a format is sound.
  EXPECT_EQ(formatLines("(1000X)", {}).lines, std::vector<std::string>{std::string(1000, ' ')});
  // at(0) throws if the format is refused and no line exists, which GoogleTest reports as a
  // failure; indexing with [0] would be undefined.
  EXPECT_EQ(formatLines("(F1000.990)", {0.5f}).lines.at(0).size(), 1000u);
  // 99 x 1000 = 99000 columns stay just under the bound of 100000 for one pass.
  EXPECT_EQ(formatLines("(99(1000X))", {}).lines.at(0).size(), 99000u);
  EXPECT_EQ(formatLines("(I2,Q)", {}).error, "unknown descriptor 'Q' at column 5");  // cached with its error
}

TEST(CodePage437, MapsSuperscriptTwoAndMicro) {
  EXPECT_EQ(toCodePage437("µg/cm² 10E-20 cm²"), "\xE6g/cm\xFD 10E-20 cm\xFD");
  // The degree sign shares its first byte C2 with the superscript two (C2 B2), so a character must
  // be recognised by both bytes.
  EXPECT_EQ(toCodePage437("plain \xC2\xB0 text"), "plain \xC2\xB0 text");  // other bytes kept
}

TEST(CodePage437, TurnsBackIntoUtf8) {
  EXPECT_EQ(fromCodePage437("\xE6g/cm\xFD (\xE6g/cm\xFD)"), "µg/cm² (µg/cm²)");
  EXPECT_EQ(fromCodePage437(toCodePage437("minimum step (µg/cm²) = 1")), "minimum step (µg/cm²) = 1");
  // E6 is the code page byte of the micro sign but also starts a three-byte UTF-8 character.
  // Followed by 97 A5 it is kept; alone at the end it is turned into the micro sign.
  EXPECT_EQ(fromCodePage437("\xE6\x97\xA5 \xC2\xB0 \xE6"), "\xE6\x97\xA5 \xC2\xB0 µ");  // UTF-8 kept
}

// Free form has no format: the layout follows from the kinds of the values and their order.
struct FreeCase {
  std::vector<FieldValue> values;
  std::vector<std::string> lines;
};

class FreeFormTest : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeFormTest, WritesExpectedLines) {
  EXPECT_EQ(freeFormLines(std::span<const FieldValue>(GetParam().values)), GetParam().lines);
}

// A line opens with one blank. An integer then takes 11 columns, a float 15 and a double 24, and
// the extra blank comes between two numbers but not next to a text. Magnitudes from 1 to below
// 10^7 are written without an exponent, always with 6 decimals for a float; zero and the rest take
// one digit before the point and an exponent.
INSTANTIATE_TEST_SUITE_P(
    Values, FreeFormTest,
    ::testing::Values(
        FreeCase{{" stp=", 1.5f}, {"  stp=       1.500000"}},
        FreeCase{{1.5f, 2}, {"        1.500000           2"}},  // one more blank between numbers
        FreeCase{{2, " x", -42}, {"           2 x        -42"}},
        FreeCase{{1234.5f}, {"     1234.500000"}},
        FreeCase{{123456.7f}, {"   123456.700000"}},
        FreeCase{{1234567.0f}, {"  1234567.000000"}},
        FreeCase{{12345678.0f}, {"    1.234568E+07"}},
        FreeCase{{0.5f}, {"    5.000000E-01"}},
        FreeCase{{-0.5f}, {"   -5.000000E-01"}},
        FreeCase{{0.0f}, {"    0.000000E+00"}},
        FreeCase{{9.9999997e-5f}, {"    1.000000E-04"}},  // the carry raises the exponent
        FreeCase{{1.5}, {"        1.500000000000000"}},
        FreeCase{{0.1}, {"    1.000000000000000E-01"}},
        FreeCase{{"ab", "cd"}, {" abcd"}},
        FreeCase{{}, {" "}}));

TEST(FreeForm, NumberThatWouldPassTheLineEndMovesWhole) {
  // Five reals fill the 79 columns exactly; the sixth starts a new line without its blank.
  const std::vector<std::string> lines = freeFormLines({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
  ASSERT_EQ(lines.size(), 2u);
  // The opening blank, 5 x 15 columns and 4 separating blanks make 80. The fifth number with its
  // separator starts at offset 64.
  EXPECT_EQ(lines[0].size(), 80u);
  EXPECT_EQ(lines[0].substr(64), "        5.000000");
  EXPECT_EQ(lines[1], "        6.000000");

  const std::string text65(65, 't');
  // 64 characters and a 15-column real make 79 and fit; with 65 they would make 80, and the number
  // moves to the next line. The view points into a temporary string, which lives until the call
  // has returned.
  EXPECT_EQ(freeFormLines({std::string_view(text65.substr(1)), 1.0f}).size(), 1u);
  EXPECT_EQ(freeFormLines({std::string_view(text65), 1.0f}),
            (std::vector<std::string>{" " + text65, "        1.000000"}));
}

TEST(FreeForm, TextIsCutAtTheLineEnd) {
  const std::string text(100, 'a');
  // Unlike a number, a text is split: 79 characters fill the first line after its blank, and the
  // other 21 follow on a second line with a blank of its own.
  EXPECT_EQ(freeFormLines({std::string_view(text)}),
            (std::vector<std::string>{" " + std::string(79, 'a'), " " + std::string(21, 'a')}));
  EXPECT_EQ(freeFormLines({std::string_view(text.substr(0, 79))}).size(), 1u);  // no empty line
  EXPECT_EQ(freeFormLines({" 1 µg/cm²"}), std::vector<std::string>{"  1 \xE6g/cm\xFD"});
}

}  // namespace

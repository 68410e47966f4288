// The machine constants and the numerical message service.
#include "numerics/machine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/captured_console.h"

namespace {

// What free-form lines of these values show on a console of their own.
std::string freeFormShown(std::initializer_list<std::initializer_list<FieldValue>> lines) {
  // Expected lines go through the same free-form writer on a separate console, so the tests do not
  // depend on its column spacing.
  CapturedConsole expected;
  for (const auto& line : lines) expected.console().writeFree(line);
  return expected.shown();
}

}  // namespace

TEST(MachineConstants, AreTheDecimalConstantsInSinglePrecision) {
  CapturedConsole captured;
  NumericalMessages messages(captured.console());
  EXPECT_EQ(r2mach(1, messages), 1.18E-38f);
  EXPECT_EQ(r2mach(2, messages), 3.40E+38f);
  EXPECT_EQ(r2mach(3, messages), 5.95E-08f);
  EXPECT_EQ(r2mach(4, messages), 1.19E-07f);
  EXPECT_EQ(r2mach(5, messages), 0.30103f);
  // The valid indices 1 to 5 must neither raise the fatal flag nor print.
  EXPECT_FALSE(messages.fatal());
  EXPECT_EQ(captured.shown(), "");
}

TEST(MachineConstants, AnIndexOutOfBoundsIsAFatalMessageThatReturns) {
  // 0 and 6 are the nearest indices outside the range on either side. The call still returns, with
  // 0, so a caller has to look at fatal().
  for (const int32_t I : {0, 6}) {
    CapturedConsole captured;
    NumericalMessages messages(captured.console());
    EXPECT_EQ(r2mach(I, messages), 0.0f) << I;
    EXPECT_TRUE(messages.fatal()) << I;
    // The first line holds the text length, 25 characters, and the message number 1; the stop line
    // follows the text.
    EXPECT_EQ(captured.shown(), freeFormShown({{int32_t{25}, int32_t{1}}, {"r2mach -- I OUT OF BOUNDS"}}) +
                                    "\r\nStop - Program terminated.")
        << I;
  }
}

TEST(MessageService, LevelsBelowTwoReturnWithTheirValuesShown) {
  CapturedConsole captured;
  NumericalMessages messages(captured.console());
  // The counts decide which values appear: one integer and no reals here, so 2 is shown and 3 is
  // not. The next call shows two of each.
  XERRWV(messages, "A WARNING", 9, 4, 0, 1, 2, 3, 0, 0.0f, 0.0f);
  XERRWV(messages, "RECOVERABLE", 11, 5, 1, 2, 7, 8, 2, 1.5f, -0.25f);
  EXPECT_FALSE(messages.fatal());
  EXPECT_EQ(captured.shown(), freeFormShown({{int32_t{9}, int32_t{4}},
                                             {"A WARNING"},
                                             {int32_t{2}},
                                             {int32_t{11}, int32_t{5}},
                                             {"RECOVERABLE"},
                                             {int32_t{7}, int32_t{8}},
                                             {1.5f, -0.25f}}));
}

TEST(MessageService, ALongTextContinuesOnTheNextConsoleLines) {
  CapturedConsole captured;
  NumericalMessages messages(captured.console());
  const std::string text(205, 'x');
  XERROR(messages, text, 205, 5, 0);
  const std::string shown = captured.shown();
  // Skips the line of numbers, then expects breaks after 79 characters: 205 splits into 79, 79 and
  // 47.
  EXPECT_EQ(shown.substr(shown.find("\r\n") + 2),
            text.substr(0, 79) + "\r\n" + text.substr(79, 79) + "\r\n" + text.substr(158));
}

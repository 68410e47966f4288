#pragma once
// The console of both programs: line formats and free-form output with the control column
// ("1" new page, "0" empty line first, "+" back to the line start, anything else a new line),
// the separation emitted when a new line begins, and typed answers and numbers.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

#include "text/text_format.h"

class Console {
 public:
  Console(std::istream& in, std::ostream& out);

  // Output through a line format; a format ending in '\' leaves the line open.
  void write(std::string_view format, std::initializer_list<FieldValue> values = {});
  // Free-form output of a value list.
  void writeFree(std::initializer_list<FieldValue> values);

  // A yes/no answer: the first two characters of the next typed line under the yes rule.
  // The end of the input counts as an empty line (no).
  bool askYes();
  // Free-form reads; `current` is kept when the line starts with a comma or slash. A line
  // that cannot be read, or the end of the input, ends the program with an input-error
  // message that names what was expected.
  float readReal(float current);
  int32_t readInteger(int32_t current);

  // True once a read has met the end of the input.
  bool inputEnded() const { return inputEnded_; }

  // Ends an open line so the next output of the process starts on a fresh line.
  void finish();
  void rebind(std::istream& in, std::ostream& out);

 private:
  void emitLine(const std::string& line);
  bool nextLine(std::string& line);
  // Waits for a typed line that holds a value; ends the program when none can be read.
  template <typename Number>
  Number readNumber(Number current, const char* expected, FreeNumber (*parse)(std::string_view, Number&));

  std::istream* in_;
  std::ostream* out_;
  bool lineOpen_ = false;    // the last statement ended with '\'
  bool anyOutput_ = false;
  bool inputEnded_ = false;
};

// The process's console (standard input and output).
Console& console();

// Ends the program normally (exit status 0) after finishing the console line.
[[noreturn]] void endProgram();

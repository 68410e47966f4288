#pragma once
// The console of both programs: line formats and free-form output with the control column
// ("1" new page, "0" empty line first, "+" back to the line start, anything else a new line),
// the separation emitted when a new line begins, and typed answers and numbers. A calculation
// writes through the console it is given; the programs bind one to the standard streams.
// Output stays in the stream's buffer until flush(), a read of typed input or finish().
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <ostream>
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
  // that cannot be read, or the end of the input, writes an input-error message that names
  // what was expected and gives no value.
  std::optional<float> readReal(float current);
  std::optional<int32_t> readInteger(int32_t current);

  // True once a read has met the end of the input.
  bool inputEnded() const { return inputEnded_; }
  // True once the output stream has failed (a full disk, a closed terminal).
  bool outputFailed() const { return out_->fail(); }

  // Hands the output written so far to the stream's destination (a calculation's observer
  // does so when a thickness step is complete).
  void flush();

  // Ends an open line so the next output of the process starts on a fresh line, and flushes.
  void finish();

  // While a record is set, the displayed text of every line written is also appended to it,
  // one line per '\n'; nullptr stops the recording.
  void recordLines(std::string* record) { record_ = record; }

 private:
  void emitLine(std::string_view line);
  bool nextLine(std::string& line);
  // Waits for a typed line that holds a value; none after the input-error message.
  template <typename Number>
  std::optional<Number> readNumber(Number current, const char* expected,
                                   FreeNumber (*parse)(std::string_view, Number&));

  std::istream* in_;
  std::ostream* out_;
  bool lineOpen_ = false;    // the last statement ended with '\'
  bool anyOutput_ = false;
  bool inputEnded_ = false;
  std::string* record_ = nullptr;
  FormattedText formatted_;  // the lines of the last statement, its storage kept for the next
};

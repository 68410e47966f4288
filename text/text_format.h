#pragma once
// Line formats, free-form output and field input: the one text layer through which every
// console line, result-file line and parameter-file record of both programs is made.
//
// All texts inside the layer are code page 437 bytes. Formats and text values written in
// the sources as UTF-8 have their "²" and "µ" turned into the single bytes 0xFD and 0xE6
// (toCodePage437) before any width is counted.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One value of an output list.
class FieldValue {
 public:
  enum class Kind { Integer, Real, Double, Text };
  FieldValue(int32_t v) : kind_(Kind::Integer), integer_(v) {}
  FieldValue(float v) : kind_(Kind::Real), real_(v) {}
  FieldValue(double v) : kind_(Kind::Double), double_(v) {}
  FieldValue(const char* s) : kind_(Kind::Text), text_(s) {}
  FieldValue(std::string_view s) : kind_(Kind::Text), text_(s) {}
  FieldValue(const std::string& s) : kind_(Kind::Text), text_(s) {}

  Kind kind() const { return kind_; }
  int32_t integer() const { return integer_; }
  float real() const { return real_; }
  double doubleReal() const { return double_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  int32_t integer_ = 0;
  float real_ = 0.0f;
  double double_ = 0.0;
  std::string_view text_;
};

// UTF-8 "²" and "µ" become the code page 437 bytes 0xFD and 0xE6; other bytes are kept.
std::string toCodePage437(std::string_view utf8);
void appendCodePage437(std::string& out, std::string_view utf8);

// The way back, for console texts that leave the program as UTF-8 (a scan's table, a Python
// message): the bytes 0xFD and 0xE6 become "²" and "µ"; other bytes, and a 0xE6 that leads a
// UTF-8 sequence, are kept.
std::string fromCodePage437(std::string_view text);

// The lines of an output statement, in storage that a writer keeps from one statement to the
// next: every line followed by the line end the writer chose, back to back in one text. Once
// the storage has grown to a statement's size, formatting another one allocates nothing.
struct FormattedText {
  std::string text;              // the lines, each followed by the line end
  std::vector<size_t> lineEnds;  // where each line ends in `text`, before its line end
  size_t lineEndSize = 0;
  bool keepOpen = false;  // the format ends with '\'
  std::string error;      // what makes the format malformed; empty for a sound format

  size_t lineCount() const { return lineEnds.size(); }
  // Line i without its line end.
  std::string_view line(size_t i) const {
    const size_t start = i == 0 ? 0 : lineEnds[i - 1] + lineEndSize;
    return std::string_view(text).substr(start, lineEnds[i] - start);
  }
};

// The lines a line format writes with the given values (control column included), into `out`
// with `lineEnd` after each line. keepOpen is set when the format ends with '\'. Reals keep 7
// significant digits, doubles 16; an integer given to F, E or G is written as a real; a value
// of a kind its descriptor cannot take (a real for I, a text for F, a number for A) fills the
// field with asterisks. A malformed format writes nothing: no lines, and `error` names the
// fault ("unknown descriptor 'Q' at column 5"), so that a statement with a broken format
// neither stops the program nor writes a line that is wrong.
void formatInto(std::string_view format, std::span<const FieldValue> values, std::string_view lineEnd,
                FormattedText& out);

// The same lines, each in a string of its own (no line ends).
struct FormattedLines {
  std::vector<std::string> lines;
  bool keepOpen = false;
  std::string error;  // empty for a sound format
};
FormattedLines formatLines(std::string_view format, std::span<const FieldValue> values);
inline FormattedLines formatLines(std::string_view format, std::initializer_list<FieldValue> values) {
  return formatLines(format, std::span<const FieldValue>(values.begin(), values.size()));
}

// The lines free-form output writes for a value list, into `out` with `lineEnd` after each
// line; each starts with the blank of the control column and holds at most 79 further
// columns. Numbers are right-justified in 11 (integer), 15 (real) or 24 (double) columns: a
// real with 1 <= |v| < 1e7 with 6 decimals, any other as d.ddddddE+xx; a double likewise with
// 15 decimals (16 significant digits).
void freeFormInto(std::span<const FieldValue> values, std::string_view lineEnd, FormattedText& out);
// The same lines, each in a string of its own.
std::vector<std::string> freeFormLines(std::span<const FieldValue> values);
inline std::vector<std::string> freeFormLines(std::initializer_list<FieldValue> values) {
  return freeFormLines(std::span<const FieldValue>(values.begin(), values.size()));
}

// Where a field read stores its value.
class FieldTarget {
 public:
  FieldTarget(float& v) : real_(&v) {}
  FieldTarget(int32_t& v) : integer_(&v) {}
  float* real() const { return real_; }
  int32_t* integer() const { return integer_; }

 private:
  float* real_ = nullptr;
  int32_t* integer_ = nullptr;
};

// Field input: reads the lines a line format covers ('/' moves to the next line) and stores
// the fields in the targets. `lines` are the record's lines without their line ends; `next`
// is the index of the next unread line and is advanced past the lines consumed. On a
// failure the targets may hold partial values and must not be used; the result says where
// and why the read stopped.
enum class FieldProblem {
  None,
  MissingLine,      // the input ends before a line the format covers
  NotANumber,       // a field of F, E or G is not a number
  NotAnInteger,     // a field of I is not an integer
  OutOfRange,       // a field's number lies beyond the float or 32-bit integer range
  WrongTarget,      // the descriptor cannot read into its target (A, or F for an integer)
  MalformedFormat,  // the format does not parse
};
struct FieldRead {
  FieldProblem problem = FieldProblem::None;
  size_t line = 0;    // index of the line where the read stopped (the missing one)
  size_t field = 0;   // index of the target whose field could not be read
  std::string found;  // that field's columns without the blanks around them
  explicit operator bool() const { return problem == FieldProblem::None; }
};
FieldRead readFields(std::string_view format, const std::vector<std::string>& lines, size_t& next,
                     std::initializer_list<FieldTarget> targets);

// Free-form input of one number from a typed line.
enum class FreeNumber {
  Value,      // a number was read into the value
  Unchanged,  // a comma or slash came before any value: the variable keeps its value
  Empty,      // the line holds only blanks and tabs: the read waits for the next line
  Malformed,  // the first item is not a number
  OutOfRange, // the first item is a number beyond the float (or 32-bit integer) range
};
FreeNumber parseFreeReal(std::string_view line, float& value);
FreeNumber parseFreeInteger(std::string_view line, int32_t& value);
// The first item of a typed line: from the first character that is not a blank or a tab to
// the next blank, tab, comma or slash (empty for a blank line).
std::string_view freeInputItem(std::string_view line);

// Console answers: the two-character answer buffer of a typed line, and the yes rule
// ("y" or "Y" followed by a blank or nothing).
std::string answerBuffer(std::string_view line);
bool isYes(std::string_view answer);

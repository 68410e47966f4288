/*
 * Turns values into text lines and text back into values, either by a line format or in free form.
 * For output, formatInto walks the cached parsed format with a LineWriter, while freeFormInto lays
 * out values without a format; both append through a LineBuilder to one string in the caller's
 * FormattedText and note where the lines end. For input, readFields walks the same kind of parsed
 * format with a FieldReader, which moves a column over the record's lines and stores into the
 * targets. Typed answers and numbers take a shorter path through freeInputItem and answerBuffer.
 * Lengths and columns are counted in bytes after the conversion to code page 437.
 */
#include "text/text_format.h"

#include <algorithm>
#include <cmath>

#include "text/text_descriptors.h"
#include "text/text_numbers.h"

namespace {

// Free-form output: the line width after the leading blank, and the number fields.
constexpr size_t kFreeLineColumns = 79;
// Eleven columns hold the longest 32-bit integer with its sign, -2147483648.
constexpr int32_t kFreeIntegerWidth = 11;
constexpr int32_t kFreeRealWidth = 15;
constexpr int32_t kFreeDoubleWidth = 24;

// A value of a kind its descriptor cannot take (a real for I, a text for F) fills the field
// with asterisks, like a number that does not fit.
void appendAsterisks(std::string& out, int32_t width) { out.append(static_cast<size_t>(std::max(width, 1)), '*'); }

// One F, E or G field for a value; integers are written as reals.
void appendRealField(std::string& out, const Descriptor& descriptor, const FieldValue& value) {
  double number = 0.0;
  int32_t significant = kRealSignificant;
  switch (value.kind()) {
    case FieldValue::Kind::Integer:
      // The integer goes through single precision first, so one beyond 24 bits is rounded:
      // 16777217 is written as 16777216.
      number = static_cast<double>(static_cast<float>(value.integer()));
      break;
    case FieldValue::Kind::Real:
      number = static_cast<double>(value.real());
      break;
    case FieldValue::Kind::Double:
      number = value.doubleReal();
      // Only a double gets the larger count of significant digits; integers and reals keep the
      // single-precision count set above.
      significant = kDoubleSignificant;
      break;
    case FieldValue::Kind::Text:
      appendAsterisks(out, descriptor.width);
      return;
  }
  // Infinities and NaN have no decimal digits, so they must be turned away before decimalSource.
  if (!std::isfinite(number)) {
    appendAsterisks(out, descriptor.width);
    return;
  }
  const DecimalSource source = decimalSource(number);
  const int32_t d = std::max(descriptor.digits, 0);
  // The string already holds the earlier part of the statement; the start marks where this field
  // begins, so that fitField touches nothing before it.
  const size_t start = out.size();
  switch (descriptor.edit) {
    case Edit::Fixed:
      appendFixedText(out, source, d, significant);
      fitField(out, start, descriptor.width);
      return;
    case Edit::Exponent:
      appendExponentText(out, source, d, significant);
      fitField(out, start, descriptor.width);
      return;
    default:
      appendGeneralField(out, source, descriptor.width, d, significant);
      return;
  }
}

// The text is converted first and measured afterwards, so a superscript two takes one column
// although it is two bytes in UTF-8. A4 writes "AB" as two blanks and AB, and "ABCDEF" as ABCD. A
// value that is no text gives asterisks, a single one for a plain A, whose width is 0.
void appendTextField(std::string& out, const Descriptor& descriptor, const FieldValue& value) {
  if (value.kind() != FieldValue::Kind::Text) {
    appendAsterisks(out, descriptor.width);
    return;
  }
  const size_t start = out.size();
  appendCodePage437(out, value.text());
  if (descriptor.width == 0) return;
  const size_t w = static_cast<size_t>(descriptor.width);
  const size_t length = out.size() - start;
  if (length >= w) {
    out.resize(start + w);  // the first w characters
  } else {
    out.insert(start, w - length, ' ');
  }
}

// FormatCursor hands over data descriptors only, so the default case means F, E or G.
void appendField(std::string& out, const Descriptor& descriptor, const FieldValue& value) {
  switch (descriptor.edit) {
    case Edit::Integer: {
      if (value.kind() != FieldValue::Kind::Integer) {
        appendAsterisks(out, descriptor.width);
        return;
      }
      const size_t start = out.size();
      // The digits are -1 for Iw without .m, which tells a missing m from one given as 0.
      appendIntegerText(out, value.integer(), descriptor.digits);
      fitField(out, start, descriptor.width);
      return;
    }
    case Edit::Chars:
      appendTextField(out, descriptor, value);
      return;
    default:
      appendRealField(out, descriptor, value);
      return;
  }
}

// Builds the lines of a statement in a FormattedText, which it starts afresh.
class LineBuilder {
 public:
  // Starting afresh is part of the construction: whatever the last statement left, its error and
  // open-line flag included, is gone before the first field is appended.
  LineBuilder(FormattedText& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {
    out.text.clear();
    out.lineEnds.clear();
    out.lineEndSize = lineEnd.size();
    out.keepOpen = false;
    out.error.clear();
  }

  // The text of the line under construction is the end of this string.
  std::string& text() { return out_.text; }
  size_t lineLength() const { return out_.text.size() - lineStart_; }
  // The offset is noted before the line-end bytes are added, so it marks the end of the visible
  // text. With CR LF and a first line "AB", lineEnds receives 2 and the next line starts at 4.
  void endLine() {
    out_.lineEnds.push_back(out_.text.size());
    out_.text.append(lineEnd_);
    lineStart_ = out_.text.size();
  }

 private:
  // Held by reference, so the FormattedText must outlive the builder.
  FormattedText& out_;
  std::string_view lineEnd_;
  size_t lineStart_ = 0;
};

// Builds the lines of an output statement.
class LineWriter : public FormatVisitor {
 public:
  LineWriter(std::span<const FieldValue> values, FormattedText& out, std::string_view lineEnd)
      : values_(values), out_(out), lines_(out, lineEnd) {}

  bool data(const Descriptor& descriptor, size_t index) override {
    appendField(lines_.text(), descriptor, values_[index]);
    // Each step that writes or ends a line clears the flag, so it survives only when '\' was the
    // last step carried out. A walk that stops at a data descriptor for want of values does not
    // call data(), and a '\' just before that descriptor still counts.
    out_.keepOpen = false;
    return true;
  }
  void text(const std::string& text) override {
    lines_.text() += text;
    out_.keepOpen = false;
  }
  void blanks(int32_t count) override {
    lines_.text().append(static_cast<size_t>(count), ' ');
    out_.keepOpen = false;
  }
  bool nextLine() override {
    lines_.endLine();
    out_.keepOpen = false;
    return true;
  }
  void keepOpen() override { out_.keepOpen = true; }

  // The walk ends a line only at '/' or before a reversion; the last line is ended here. A format
  // of '/' alone therefore gives two empty lines.
  void finish() { lines_.endLine(); }

 private:
  std::span<const FieldValue> values_;
  FormattedText& out_;
  LineBuilder lines_;
};

// Reads the fields of a record: each numeric field is exactly w columns of the line.
class FieldReader : public FormatVisitor {
 public:
  // The line index belongs to the caller and is advanced in place. It must name an existing line
  // when the walk starts, because data() indexes the lines without a check.
  FieldReader(const std::vector<std::string>& lines, size_t& next, std::initializer_list<FieldTarget> targets)
      : lines_(lines), next_(next), targets_(targets) {}

  bool data(const Descriptor& descriptor, size_t index) override {
    const std::string& line = lines_[next_];
    // A line may be shorter than its format. With the line "12" and two I5 fields, the first takes
    // "12" and the second, starting at column 5, finds nothing and reads as zero.
    const size_t end = std::min(column_ + static_cast<size_t>(descriptor.width), line.size());
    const std::string_view columns = column_ < end ? std::string_view(line).substr(column_, end - column_) : "";
    // The column advances by the full width even past the end of the line, so that later fields
    // keep their places.
    column_ += static_cast<size_t>(descriptor.width);
    std::string field;
    for (char c : columns) {
      if (c != ' ' && c != '\t') field += c;  // blanks in a field are ignored
    }
    const FieldProblem problem = store(descriptor, field, targets_.begin()[index]);
    if (problem == FieldProblem::None) return true;
    // The problem carries the columns as they stand in the line, trimmed at both ends but with
    // inner blanks kept, not the squeezed text that was converted.
    result_ = {problem, next_, index, std::string(trimmed(columns))};
    return false;
  }
  // Texts and blanks of the format only skip columns; what the line holds there is not compared.
  void text(const std::string& text) override { column_ += text.size(); }
  void blanks(int32_t count) override { column_ += static_cast<size_t>(count); }
  bool nextLine() override {
    // The index moves before the test, so after a missing line it equals the number of lines.
    ++next_;
    column_ = 0;
    if (next_ < lines_.size()) return true;
    result_ = {FieldProblem::MissingLine, next_, 0, {}};
    return false;
  }
  void keepOpen() override {}

  FieldRead result() const { return result_; }

 private:
  static std::string_view trimmed(std::string_view columns) {
    const size_t first = columns.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return columns.substr(first, columns.find_last_not_of(" \t") - first + 1);
  }

  static FieldProblem problemOf(NumberRead read, FieldProblem malformed) {
    switch (read) {
      case NumberRead::Read:
        return FieldProblem::None;
      case NumberRead::OutOfRange:
        return FieldProblem::OutOfRange;
      default:
        return malformed;
    }
  }

  // An empty field reads as zero.
  static FieldProblem store(const Descriptor& descriptor, const std::string& field, const FieldTarget& target) {
    if (descriptor.edit == Edit::Chars) return FieldProblem::WrongTarget;  // no text targets in field input
    if (descriptor.edit == Edit::Integer) {
      int32_t value = 0;
      if (!field.empty()) {
        const FieldProblem problem = problemOf(readIntegerText(field, value), FieldProblem::NotAnInteger);
        // Returning before the store leaves this target untouched, but targets of earlier
        // descriptors have already been written.
        if (problem != FieldProblem::None) return problem;
      }
      if (target.integer() != nullptr) {
        *target.integer() = value;
      } else {
        *target.real() = static_cast<float>(value);
      }
      return FieldProblem::None;
    }
    if (target.real() == nullptr) return FieldProblem::WrongTarget;
    float value = 0.0f;
    if (!field.empty()) {
      const FieldProblem problem =
          problemOf(readRealText(field, std::max(descriptor.digits, 0), true, value), FieldProblem::NotANumber);
      if (problem != FieldProblem::None) return problem;
    }
    *target.real() = value;
    return FieldProblem::None;
  }

  const std::vector<std::string>& lines_;
  size_t& next_;
  std::initializer_list<FieldTarget> targets_;
  size_t column_ = 0;
  FieldRead result_;
};

// The field width of a free-form number.
int32_t freeNumberWidth(FieldValue::Kind kind) {
  // Texts are handled before this is called, so the default stands for a double.
  switch (kind) {
    case FieldValue::Kind::Integer:
      return kFreeIntegerWidth;
    case FieldValue::Kind::Real:
      return kFreeRealWidth;
    default:
      return kFreeDoubleWidth;
  }
}

// A free-form number right-justified in its field (no text is wider than the field).
void appendFreeNumberField(std::string& out, const FieldValue& value) {
  const size_t start = out.size();
  switch (value.kind()) {
    case FieldValue::Kind::Integer:
      appendIntegerText(out, value.integer(), 0);
      break;
    case FieldValue::Kind::Real:
      appendFreeRealText(out, value.real());
      break;
    default:
      appendFreeDoubleText(out, value.doubleReal());
      break;
  }
  fitField(out, start, freeNumberWidth(value.kind()));
}

// The code page 437 byte of the UTF-8 text at utf8[i], and the count of bytes it takes.
struct CodePage437Byte {
  char byte;
  size_t length;
};
// Only the sequences tested here are translated; any other byte passes through alone and counts as
// one column. The bytes 0xFD and 0xE6 begin none of these sequences, so a converted sign is not
// changed by a second conversion. The index must lie inside the text.
CodePage437Byte codePage437At(std::string_view utf8, size_t i) {
  const std::string_view rest = utf8.substr(i);
  if (rest.starts_with("\xC2\xB2")) return {'\xFD', 2};  // superscript two
  // The micro sign, and Greek mu, the same glyph in code page 437.
  if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) return {'\xE6', 2};
  return {utf8[i], 1};
}

bool isFreeSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// Only the first item of the line counts: "12 abc" gives 12. The blank line is tested first, so
// that the caller can wait for another line, and a leading comma or slash next, since the item
// before it would be empty and could not be read as a number.
template <typename Number, typename Reader>
FreeNumber parseFreeNumber(std::string_view line, Number& value, Reader read) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return FreeNumber::Empty;
  if (line[start] == ',' || line[start] == '/') return FreeNumber::Unchanged;
  switch (read(freeInputItem(line), value)) {
    case NumberRead::Read:
      return FreeNumber::Value;
    case NumberRead::OutOfRange:
      return FreeNumber::OutOfRange;
    default:
      return FreeNumber::Malformed;
  }
}

}  // namespace

void appendCodePage437(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const CodePage437Byte next = codePage437At(utf8, i);
    out += next.byte;
    i += next.length;
  }
}

std::string toCodePage437(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  appendCodePage437(result, utf8);
  return result;
}

// Both the micro sign and Greek mu come back as the micro sign, since they share one byte.
std::string fromCodePage437(std::string_view text) {
  const auto continuation = [&text](size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u;
  };
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // 0xFD does not occur in valid UTF-8, so it can be replaced without looking at its neighbours.
    // 0xE6 also opens three-byte UTF-8 characters, so it is kept when two continuation bytes
    // follow: E6 97 A5 stays whole, while E6 before an 'm' becomes the micro sign.
    if (text[i] == '\xFD') {
      result += "\xC2\xB2";
    } else if (text[i] == '\xE6' && !(continuation(i + 1) && continuation(i + 2))) {
      result += "\xC2\xB5";
    } else {
      result += text[i];
    }
  }
  return result;
}

void formatInto(std::string_view format, std::span<const FieldValue> values, std::string_view lineEnd,
                FormattedText& out) {
  // The local share keeps the format alive if another thread makes the cache start afresh during
  // the walk.
  const std::shared_ptr<const LineFormat> shared = parsedFormat(format);
  const LineFormat& parsed = *shared;
  // The writer must be built before the error is stored, because its construction clears the
  // output. A malformed format thus leaves the error and no lines.
  LineWriter writer(values, out, lineEnd);
  if (!parsed.error.empty()) {
    out.error = parsed.error;
    return;
  }
  // The result needs no test: no step of LineWriter returns false, and a malformed format has
  // already returned.
  walkFormat(parsed, values.size(), writer);
  writer.finish();
}

FormattedLines formatLines(std::string_view format, std::span<const FieldValue> values) {
  FormattedText text;
  formatInto(format, values, "", text);
  FormattedLines result{{}, text.keepOpen, text.error};
  for (size_t i = 0; i < text.lineCount(); ++i) result.lines.emplace_back(text.line(i));
  return result;
}

void freeFormInto(std::span<const FieldValue> values, std::string_view lineEnd, FormattedText& out) {
  LineBuilder lines(out, lineEnd);
  std::string& text = lines.text();
  text += ' ';
  const size_t lineColumns = 1 + kFreeLineColumns;
  bool afterNumber = false;
  for (const FieldValue& value : values) {
    if (value.kind() == FieldValue::Kind::Text) {
      // A text is cut at the end of the line and continued on the next one.
      const std::string_view utf8 = value.text();
      for (size_t i = 0; i < utf8.size();) {
        // The test comes before the character, so a text that exactly fills the line does not open
        // an empty one after it. A two-byte sign is taken whole and cannot be split between lines.
        if (lines.lineLength() == lineColumns) {
          lines.endLine();
          text += ' ';
        }
        const CodePage437Byte next = codePage437At(utf8, i);
        text += next.byte;
        i += next.length;
      }
      // Even an empty text resets this, so a number after it gets no separating blank.
      afterNumber = false;
      continue;
    }
    // A number moves whole to a new line when its field would pass the end of the line.
    const size_t separated = static_cast<size_t>(freeNumberWidth(value.kind())) + (afterNumber ? 1 : 0);
    // Integers take 11 columns and a separating blank: after six the line is 72 long, and 72 + 12
    // passes 80, so the seventh opens a new line. There the leading blank takes the place of the
    // separator. The first test keeps a line that holds only its leading blank from being ended.
    if (lines.lineLength() > 1 && lines.lineLength() + separated > lineColumns) {
      lines.endLine();
      text += ' ';
    } else if (afterNumber) {
      text += ' ';
    }
    appendFreeNumberField(text, value);
    afterNumber = true;
  }
  // An empty value list still gives one line, the leading blank alone.
  lines.endLine();
}

std::vector<std::string> freeFormLines(std::span<const FieldValue> values) {
  FormattedText text;
  freeFormInto(values, "", text);
  std::vector<std::string> lines;
  for (size_t i = 0; i < text.lineCount(); ++i) lines.emplace_back(text.line(i));
  return lines;
}

FieldRead readFields(std::string_view format, const std::vector<std::string>& lines, size_t& next,
                     std::initializer_list<FieldTarget> targets) {
  const std::shared_ptr<const LineFormat> shared = parsedFormat(format);
  const LineFormat& parsed = *shared;
  if (!parsed.error.empty()) return {FieldProblem::MalformedFormat, next, 0, {}};
  if (next >= lines.size()) return {FieldProblem::MissingLine, next, 0, {}};
  FieldReader reader(lines, next, targets);
  // On failure the caller's index stays at the line that caused it. On success it passes every
  // line used: (2I5) with four targets reverts once and moves the index on by two.
  if (!walkFormat(parsed, targets.size(), reader)) return reader.result();
  ++next;  // the end of the statement consumes its last line
  return {};
}

// The item of "  12.5, note" is "12.5"; a line that starts with a comma gives an empty item.
std::string_view freeInputItem(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = start;
  while (end < line.size() && !isFreeSeparator(line[end])) ++end;
  return line.substr(start, end - start);
}

FreeNumber parseFreeReal(std::string_view line, float& value) {
  return parseFreeNumber(line, value,
                         [](std::string_view item, float& v) { return readRealText(item, 0, false, v); });
}

FreeNumber parseFreeInteger(std::string_view line, int32_t& value) {
  return parseFreeNumber(line, value, [](std::string_view item, int32_t& v) { return readIntegerText(item, v); });
}

// The result is two characters whatever the input: an empty line gives two blanks and "yes" gives
// "ye".
std::string answerBuffer(std::string_view line) {
  std::string answer(line.substr(0, 2));
  answer.resize(2, ' ');
  return answer;
}

// The second character must be blank, so "y" and "Y" mean yes but "yes" does not. Padding again
// here lets callers pass either a raw answer or one from answerBuffer.
bool isYes(std::string_view answer) {
  const std::string padded = answerBuffer(answer);
  return (padded[0] == 'y' || padded[0] == 'Y') && padded[1] == ' ';
}

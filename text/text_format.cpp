#include "text/text_format.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/text_descriptors.h"
#include "text/text_numbers.h"

namespace {

// Free-form output: the line width after the leading blank, and the number fields.
constexpr size_t kFreeLineColumns = 79;
constexpr int32_t kFreeIntegerWidth = 11;
constexpr int32_t kFreeRealWidth = 15;
constexpr int32_t kFreeDoubleWidth = 24;

// A value of a kind its descriptor cannot take (a real for I, a text for F) fills the field
// with asterisks, like a number that does not fit.
std::string asterisks(int32_t width) { return std::string(static_cast<size_t>(std::max(width, 1)), '*'); }

// The text of one F, E or G field for a value; integers are written as reals.
std::string realField(const Descriptor& descriptor, const FieldValue& value) {
  double number = 0.0;
  int32_t significant = kRealSignificant;
  switch (value.kind()) {
    case FieldValue::Kind::Integer:
      number = static_cast<double>(static_cast<float>(value.integer()));
      break;
    case FieldValue::Kind::Real:
      number = static_cast<double>(value.real());
      break;
    case FieldValue::Kind::Double:
      number = value.doubleReal();
      significant = kDoubleSignificant;
      break;
    case FieldValue::Kind::Text:
      return asterisks(descriptor.width);
  }
  if (!std::isfinite(number)) return asterisks(descriptor.width);
  const DecimalDigits digits = exactDigits(number);
  const int32_t d = std::max(descriptor.digits, 0);
  switch (descriptor.edit) {
    case Edit::Fixed:
      return fitField(fixedText(digits, d, significant), descriptor.width);
    case Edit::Exponent:
      return fitField(exponentText(digits, d, significant), descriptor.width);
    default:
      return generalField(digits, descriptor.width, d, significant);
  }
}

std::string textField(const Descriptor& descriptor, const FieldValue& value) {
  if (value.kind() != FieldValue::Kind::Text) return asterisks(descriptor.width);
  const std::string text = toCodePage437(value.text());
  if (descriptor.width == 0) return text;
  const size_t w = static_cast<size_t>(descriptor.width);
  if (text.size() >= w) return text.substr(0, w);
  return std::string(w - text.size(), ' ') + text;
}

std::string fieldText(const Descriptor& descriptor, const FieldValue& value) {
  switch (descriptor.edit) {
    case Edit::Integer:
      if (value.kind() != FieldValue::Kind::Integer) return asterisks(descriptor.width);
      return fitField(integerText(value.integer(), descriptor.digits), descriptor.width);
    case Edit::Chars:
      return textField(descriptor, value);
    default:
      return realField(descriptor, value);
  }
}

// Builds the lines of an output statement.
class LineWriter : public FormatVisitor {
 public:
  explicit LineWriter(std::span<const FieldValue> values) : values_(values) {}

  bool data(const Descriptor& descriptor, size_t index) override {
    line_ += fieldText(descriptor, values_[index]);
    result_.keepOpen = false;
    return true;
  }
  void text(const std::string& text) override {
    line_ += text;
    result_.keepOpen = false;
  }
  void blanks(int32_t count) override {
    line_.append(static_cast<size_t>(count), ' ');
    result_.keepOpen = false;
  }
  bool nextLine() override {
    result_.lines.push_back(std::exchange(line_, {}));
    result_.keepOpen = false;
    return true;
  }
  void keepOpen() override { result_.keepOpen = true; }

  FormattedLines finish() {
    result_.lines.push_back(std::move(line_));
    return std::move(result_);
  }

 private:
  std::span<const FieldValue> values_;
  std::string line_;
  FormattedLines result_;
};

// Reads the fields of a record: each numeric field is exactly w columns of the line.
class FieldReader : public FormatVisitor {
 public:
  FieldReader(const std::vector<std::string>& lines, size_t& next, std::initializer_list<FieldTarget> targets)
      : lines_(lines), next_(next), targets_(targets) {}

  bool data(const Descriptor& descriptor, size_t index) override {
    const std::string& line = lines_[next_];
    const size_t end = std::min(column_ + static_cast<size_t>(descriptor.width), line.size());
    const std::string_view columns = column_ < end ? std::string_view(line).substr(column_, end - column_) : "";
    column_ += static_cast<size_t>(descriptor.width);
    std::string field;
    for (char c : columns) {
      if (c != ' ' && c != '\t') field += c;  // blanks in a field are ignored
    }
    const FieldProblem problem = store(descriptor, field, targets_.begin()[index]);
    if (problem == FieldProblem::None) return true;
    result_ = {problem, next_, index, std::string(trimmed(columns))};
    return false;
  }
  void text(const std::string& text) override { column_ += text.size(); }
  void blanks(int32_t count) override { column_ += static_cast<size_t>(count); }
  bool nextLine() override {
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

// A free-form number right-justified in its field (no text is wider than the field).
std::string freeNumberField(const FieldValue& value) {
  switch (value.kind()) {
    case FieldValue::Kind::Integer:
      return fitField(integerText(value.integer(), 0), kFreeIntegerWidth);
    case FieldValue::Kind::Real:
      return fitField(freeRealText(value.real()), kFreeRealWidth);
    default:
      return fitField(freeDoubleText(value.doubleReal()), kFreeDoubleWidth);
  }
}

bool isFreeSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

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

std::string toCodePage437(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const std::string_view rest = utf8.substr(i);
    if (rest.starts_with("\xC2\xB2")) {
      result += '\xFD';  // superscript two
      ++i;
    } else if (rest.starts_with("\xC2\xB5") || rest.starts_with("\xCE\xBC")) {
      result += '\xE6';  // micro sign (and Greek mu, the same glyph in code page 437)
      ++i;
    } else {
      result += utf8[i];
    }
  }
  return result;
}

std::string fromCodePage437(std::string_view text) {
  const auto continuation = [&text](size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u;
  };
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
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

FormattedLines formatLines(std::string_view format, std::span<const FieldValue> values) {
  const std::shared_ptr<const LineFormat> shared = parsedFormat(format);
  const LineFormat& parsed = *shared;
  if (!parsed.error.empty()) return {{}, false, parsed.error};
  LineWriter writer(values);
  walkFormat(parsed, values.size(), writer);
  return writer.finish();
}

std::vector<std::string> freeFormLines(std::span<const FieldValue> values) {
  std::vector<std::string> lines;
  std::string line = " ";
  const size_t lineEnd = 1 + kFreeLineColumns;
  bool afterNumber = false;
  for (const FieldValue& value : values) {
    if (value.kind() == FieldValue::Kind::Text) {
      // A text is cut at the end of the line and continued on the next one.
      const std::string text = toCodePage437(value.text());
      for (size_t done = 0; done < text.size();) {
        if (line.size() == lineEnd) lines.push_back(std::exchange(line, std::string(1, ' ')));
        const size_t part = std::min(text.size() - done, lineEnd - line.size());
        line.append(text, done, part);
        done += part;
      }
      afterNumber = false;
      continue;
    }
    // A number moves whole to a new line when its field would pass the end of the line.
    const std::string field = freeNumberField(value);
    const std::string separated = afterNumber ? " " + field : field;
    if (line.size() > 1 && line.size() + separated.size() > lineEnd) {
      lines.push_back(std::exchange(line, " " + field));
    } else {
      line += separated;
    }
    afterNumber = true;
  }
  lines.push_back(std::move(line));
  return lines;
}

FieldRead readFields(std::string_view format, const std::vector<std::string>& lines, size_t& next,
                     std::initializer_list<FieldTarget> targets) {
  const std::shared_ptr<const LineFormat> shared = parsedFormat(format);
  const LineFormat& parsed = *shared;
  if (!parsed.error.empty()) return {FieldProblem::MalformedFormat, next, 0, {}};
  if (next >= lines.size()) return {FieldProblem::MissingLine, next, 0, {}};
  FieldReader reader(lines, next, targets);
  if (!walkFormat(parsed, targets.size(), reader)) return reader.result();
  ++next;  // the end of the statement consumes its last line
  return {};
}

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

std::string answerBuffer(std::string_view line) {
  std::string answer(line.substr(0, 2));
  answer.resize(2, ' ');
  return answer;
}

bool isYes(std::string_view answer) {
  const std::string padded = answerBuffer(answer);
  return (padded[0] == 'y' || padded[0] == 'Y') && padded[1] == ' ';
}

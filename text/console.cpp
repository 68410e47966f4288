#include "text/console.h"

#include <istream>
#include <ostream>
#include <span>
#include <type_traits>

namespace {

// Bytes that separate a new console line from the previous one, by its control character.
std::string_view separation(char control, bool firstLine) {
  switch (control) {
    case '0':
      return firstLine ? "\r\n" : "\r\n\r\n";
    case '1':
      return firstLine ? "\x0C\x08 \r" : "\r\n\x0C\x08 \r";
    case '+':
      return "\r";
    default:
      // The first line of the process needs no line feed before it.
      return firstLine ? "" : "\r\n";
  }
}

// A typed text as the console may show it: control bytes (a NUL, an escape) as <0xNN>, so that
// the echo of an answer cannot disturb the terminal.
std::string shownText(std::string_view typed) {
  std::string shown;
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += std::string("<0x") + kHex[byte >> 4] + kHex[byte & 0xF] + ">";
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

Console::Console(std::istream& in, std::ostream& out) : in_(&in), out_(&out) {}

void Console::write(std::string_view format, std::initializer_list<FieldValue> values) {
  formatInto(format, std::span<const FieldValue>(values.begin(), values.size()), "", formatted_);
  for (size_t i = 0; i < formatted_.lineCount(); ++i) emitLine(formatted_.line(i));
  lineOpen_ = formatted_.keepOpen;
}

void Console::writeFree(std::initializer_list<FieldValue> values) {
  freeFormInto(std::span<const FieldValue>(values.begin(), values.size()), "", formatted_);
  for (size_t i = 0; i < formatted_.lineCount(); ++i) emitLine(formatted_.line(i));
}

void Console::flush() { out_->flush(); }

// The separation is emitted when a line begins; a line that continues a line left open by
// '\' shows all its characters, its first included.
void Console::emitLine(std::string_view line) {
  if (record_ != nullptr) {
    record_->append(lineOpen_ || line.empty() ? line : line.substr(1));
    record_->push_back('\n');
  }
  if (lineOpen_) {
    *out_ << line;
    lineOpen_ = false;
  } else {
    // An empty line (from '/') has no control character: it is a plain new line.
    const char control = line.empty() ? ' ' : line[0];
    *out_ << separation(control, !anyOutput_);
    if (!line.empty()) *out_ << line.substr(1);
  }
  anyOutput_ = true;
}

bool Console::nextLine(std::string& line) {
  flush();  // the prompt must be visible before the program waits
  lineOpen_ = false;
  if (!std::getline(*in_, line)) {
    inputEnded_ = true;
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Console::askYes() {
  std::string line;
  nextLine(line);  // the end of the input reads as an empty line: no
  return isYes(answerBuffer(line));
}

template <typename Number>
std::optional<Number> Console::readNumber(Number current, const char* expected,
                           FreeNumber (*parse)(std::string_view, Number&)) {
  std::string line;
  while (nextLine(line)) {
    Number value = current;
    switch (parse(line, value)) {
      case FreeNumber::Value:
        return value;
      case FreeNumber::Unchanged:
        return current;
      case FreeNumber::Empty:
        continue;
      case FreeNumber::Malformed:
        writeFree({" Input error: " + std::string(expected) + " was expected, but \"" +
                   shownText(freeInputItem(line)) + "\" was typed."});
        return std::nullopt;
      case FreeNumber::OutOfRange:
        writeFree({" Input error: \"" + shownText(freeInputItem(line)) + "\" lies beyond the range of " +
                   (std::is_same_v<Number, float> ? "single-precision numbers" : "32-bit integers") + "."});
        return std::nullopt;
    }
  }
  writeFree({" Input error: " + std::string(expected) + " was expected, but the input has ended."});
  return std::nullopt;
}

std::optional<float> Console::readReal(float current) { return readNumber(current, "a number", &parseFreeReal); }

std::optional<int32_t> Console::readInteger(int32_t current) {
  return readNumber(current, "an integer", &parseFreeInteger);
}

void Console::finish() {
  if (anyOutput_) *out_ << "\r\n";
  anyOutput_ = false;
  lineOpen_ = false;
  flush();
}


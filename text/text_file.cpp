#include "text/text_file.h"

#include <span>

TextFile::~TextFile() { close(); }

bool TextFile::open(const std::string& name) {
  close();
  file_ = std::fopen(name.c_str(), "wb");
  good_ = file_ != nullptr;
  return good_;
}

// On a file every character of a line is kept and '\' has no effect: the line ends. A
// malformed format writes nothing and counts as a failed write.
void TextFile::write(std::string_view format, std::initializer_list<FieldValue> values) {
  const FormattedLines formatted = formatLines(format, std::span<const FieldValue>(values.begin(), values.size()));
  if (!formatted.error.empty()) good_ = false;
  for (const std::string& line : formatted.lines) putLine(line);
}

void TextFile::writeFree(std::initializer_list<FieldValue> values) {
  for (const std::string& line : freeFormLines(std::span<const FieldValue>(values.begin(), values.size()))) {
    putLine(line);
  }
}

void TextFile::putLine(const std::string& line) {
  if (file_ == nullptr) {
    good_ = false;
    return;
  }
  const std::string record = line + "\r\n";
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) good_ = false;
}

bool TextFile::flush() {
  if (file_ == nullptr || std::fflush(file_) != 0) good_ = false;
  return good_;
}

bool TextFile::close() {
  if (file_ == nullptr) return good_;
  if (std::fclose(file_) != 0) good_ = false;
  file_ = nullptr;
  return good_;
}

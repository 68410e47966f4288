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
  formatInto(format, std::span<const FieldValue>(values.begin(), values.size()), "\r\n", formatted_);
  if (!formatted_.error.empty()) good_ = false;
  if (formatted_.lineCount() > 0) putText(formatted_.text);
}

void TextFile::writeFree(std::initializer_list<FieldValue> values) {
  freeFormInto(std::span<const FieldValue>(values.begin(), values.size()), "\r\n", formatted_);
  putText(formatted_.text);
}

// The lines of a statement, each with its CR LF, in one write.
void TextFile::putText(std::string_view text) {
  if (file_ == nullptr) {
    good_ = false;
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) good_ = false;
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

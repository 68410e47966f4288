#pragma once
// A sequential formatted text file: every character of a line is kept (no control column),
// lines end with CR LF.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/text_format.h"

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Opens the file for writing from its beginning (an existing file is overwritten).
  bool open(const std::string& name);
  bool isOpen() const { return file_ != nullptr; }
  // Output through a line format (a malformed one writes nothing and makes the file not
  // good), and free-form output.
  void write(std::string_view format, std::initializer_list<FieldValue> values = {});
  void writeFree(std::initializer_list<FieldValue> values);
  // Hands every line written so far to the operating system (false after any failed write).
  bool flush();
  // False when a write or the close failed.
  bool close();
  bool good() const { return good_; }

 private:
  void putText(std::string_view text);

  std::FILE* file_ = nullptr;
  FormattedText formatted_;  // the lines of the last statement, its storage kept for the next
  bool good_ = true;
};

#pragma once
// A console for tests: scripted input, and the bytes it has shown.
#include <sstream>
#include <string>

#include "text/console.h"

class CapturedConsole {
 public:
  explicit CapturedConsole(const std::string& typed = "") : in_(typed) {}
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  Console& console() { return console_; }
  // The bytes shown so far.
  std::string shown() const { return out_.str(); }
  // The bytes shown once the last line is ended, as at the end of a program.
  std::string finished() {
    console_.finish();
    return out_.str();
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  Console console_{in_, out_};
};

#pragma once
// A stream buffer for tests that keeps the text each flush of its stream hands on.
#include <sstream>
#include <string>
#include <vector>

class FlushedText : public std::stringbuf {
 public:
  std::vector<std::string> flushes;

 protected:
  int sync() override {
    const std::string text = str();
    flushes.push_back(text.substr(handed_));
    handed_ = text.size();
    return 0;
  }

 private:
  size_t handed_ = 0;
};

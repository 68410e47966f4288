#pragma once
// Helpers of the driver tests: a scratch working directory, whole-file reads, a fixed clock.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/clock.h"

// Runs a test inside a fresh temporary working directory, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-drv-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file whose lines end with CR LF (the line ends removed).
inline std::vector<std::string> readCrLfLines(const std::filesystem::path& path) {
  const std::string text = readWholeFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A clock that always shows the same date and advances one second per reading.
class FixedClock final : public Clock {
 public:
  ClockReading now() const override {
    const int32_t second = 30 + readings_;
    ClockReading reading{14, 5 + second / 60, second % 60, 25};
    ++readings_;
    return reading;
  }
  CalendarDate today() const override { return {1997, 3, 7}; }

 private:
  mutable int32_t readings_ = 0;
};

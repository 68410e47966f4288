// Helpers shared by the integrator tests (see ode_support.h); no tests of their own.
#include "tests/numerics/ode_support.h"

#include <unistd.h>

#include <iostream>
#include <sys/wait.h>

namespace ode_test {

ConsoleCapture::~ConsoleCapture() { console().rebind(std::cin, std::cout); }

std::vector<std::string> ConsoleCapture::lines() {
  console().finish();
  return splitLines(out_.str());
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

ChildResult runChild(const std::string& childTest, const std::string& caseName) {
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  const std::string command = "ODE_CHILD_CASE=" + caseName + " " + std::string(self, static_cast<size_t>(length)) +
                              " --gtest_also_run_disabled_tests --gtest_filter=" + childTest +
                              " 2>/dev/null";
  ChildResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

}  // namespace ode_test

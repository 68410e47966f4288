#pragma once
// Shared pieces of the integrator tests: a run of QDIFF with its own work arrays and its own
// console, on which the integrator's messages are shown.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/qdiff.h"
#include "tests/support/captured_console.h"

namespace ode_test {

// The program's work-array lengths.
constexpr int32_t kLenW = 8700;
constexpr int32_t kLenIW = 110;

// The displayed lines of a text, split at line ends (CR LF or LF).
std::vector<std::string> splitLines(const std::string& text);

// One integration with QDIFF: the caller's arrays, the options the program passes, and the
// console of its messages.
struct QdiffRun {
  int32_t N;
  float T = 0.0f;
  std::vector<float> Y;
  std::vector<float> WORK;
  std::vector<int32_t> IWORK;
  int32_t MSTATE = 1;
  int32_t NROOT = 0;
  float EPS = 1.0e-4f;
  float EWT = 1.0e-6f;
  int32_t MINT = 3;
  int32_t LENW = kLenW;
  int32_t LENIW = kLenIW;
  CapturedConsole captured;
  NumericalMessages messages{captured.console()};
  OdeCaller caller{nullptr, messages};
  size_t taken = 0;

  QdiffRun(int32_t n, std::vector<float> y0) : N(n), Y(std::move(y0)), WORK(kLenW, 0.0f), IWORK(kLenIW, 0) {}

  int32_t advance(OdeRhs F, float TOUT, OdeRootFunction G = nullptr, void* userData = nullptr) {
    caller.userData = userData;
    QDIFF(N, T, Y.data(), F, TOUT, MSTATE, NROOT, EPS, EWT, MINT, WORK.data(), LENW, IWORK.data(), LENIW, G,
          caller);
    return MSTATE;
  }
  // The console lines shown since the last call of takeLines.
  std::vector<std::string> takeLines() {
    const std::string shown = captured.shown();
    std::string fresh = shown.substr(taken);
    taken = shown.size();
    if (fresh.starts_with("\r\n")) fresh.erase(0, 2);
    return splitLines(fresh);
  }
  // IWORK(I) and WORK(I), 1-based as the layout names them.
  int32_t iwork(int32_t I) const { return IWORK[static_cast<size_t>(I - 1)]; }
  float work(int32_t I) const { return WORK[static_cast<size_t>(I - 1)]; }
};

}  // namespace ode_test

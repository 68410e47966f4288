#pragma once
// Shared pieces of the integrator tests: a run of QDIFF with its own work arrays, console
// capture for non-fatal messages, and a child run of this test binary for fatal ones.
#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "text/console.h"
#include "numerics/qdiff.h"

namespace ode_test {

// The program's work-array lengths.
constexpr int32_t kLenW = 8700;
constexpr int32_t kLenIW = 110;

// One integration with QDIFF: the caller's arrays and the options the program passes.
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

  QdiffRun(int32_t n, std::vector<float> y0) : N(n), Y(std::move(y0)), WORK(kLenW, 0.0f), IWORK(kLenIW, 0) {}

  int32_t advance(OdeRhs F, float TOUT, OdeRootFunction G = nullptr) {
    QDIFF(N, T, Y.data(), F, TOUT, MSTATE, NROOT, EPS, EWT, MINT, WORK.data(), LENW, IWORK.data(), LENIW, G);
    return MSTATE;
  }
  // IWORK(I) and WORK(I), 1-based as the layout names them.
  int32_t iwork(int32_t I) const { return IWORK[static_cast<size_t>(I - 1)]; }
  float work(int32_t I) const { return WORK[static_cast<size_t>(I - 1)]; }
};

// Console lines written while the guard lives (control column removed, as displayed).
class ConsoleCapture {
 public:
  ConsoleCapture() { console().rebind(in_, out_); }
  ~ConsoleCapture();
  std::vector<std::string> lines();

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// The displayed lines of a text, split at line ends (CR LF or LF).
std::vector<std::string> splitLines(const std::string& text);

// Runs the disabled child test `childTest` of this binary with ODE_CHILD_CASE=caseName and
// returns its exit status and standard output.
struct ChildResult {
  int status = -1;
  std::string output;
};
ChildResult runChild(const std::string& childTest, const std::string& caseName);

}  // namespace ode_test

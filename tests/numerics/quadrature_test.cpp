#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/intg.h"
#include "numerics/quadpack.h"
#include "tests/support/captured_console.h"
#include "text/console.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 2.71828182845904523536;

float expNeg(float& x, void*) { return std::exp(-x); }
float expPos(float& x, void*) { return std::exp(x); }
float lorentz(float& x, void*) { return 1.0f / (1.0f + x * x); }
float powerMinus15(float& x, void*) { return 1.0f / (x * std::sqrt(x)); }
float dampedSine(float& x, void*) { return std::exp(-0.1f * x) * std::sin(x); }
float gaussian(float& x, void*) { return std::exp(-x * x); }
float oddGaussian(float& x, void*) { return x * std::exp(-x * x); }
float reciprocal(float& x, void*) { return 1.0f / x; }
// x^-1.5 for x > 0, zero elsewhere: not integrable at 0.
float singularAtZero(float& x, void*) { return x > 0.0f ? 1.0f / (x * std::sqrt(x)) : 0.0f; }
float zero(float&, void*) { return 0.0f; }

// The range of abscissae an integrand was called with.
float lowestX = 0.0f;
float highestX = 0.0f;
float recordingExp(float& x, void*) {
  lowestX = std::min(lowestX, x);
  highestX = std::max(highestX, x);
  return std::exp(-std::fabs(x));
}

// A message service for messages these tests do not read.
struct QuietMessages {
  CapturedConsole captured;
  NumericalMessages messages{captured.console()};
  QuadratureCaller caller{nullptr, messages};
};

// One call of INTG with its work arrays, run with the console captured.
struct Quadrature {
  float bound = 0.0f;
  int32_t inf = 1;
  float epsabs = 0.0f;
  float epsrel = 1.0E-04f;
  int32_t limit = 100;
  int32_t lenw = 400;
  float result = -1.0f;
  float abserr = -1.0f;
  int32_t neval = -1;
  int32_t ier = -1;
  int32_t last = -1;
  std::vector<int32_t> iwork = std::vector<int32_t>(100, 0);
  std::vector<float> work = std::vector<float>(400, 0.0f);
  std::string console;

  Quadrature& run(QuadratureIntegrand f) {
    QuietMessages quiet;
    INTG(f, bound, inf, epsabs, epsrel, result, abserr, neval, ier, limit, lenw, last, iwork.data(), work.data(),
         quiet.caller);
    console = quiet.captured.shown();
    return *this;
  }
  float alist(int32_t i) const { return work[static_cast<size_t>(i - 1)]; }
  float blist(int32_t i) const { return work[static_cast<size_t>(limit + i - 1)]; }
  float rlist(int32_t i) const { return work[static_cast<size_t>(2 * limit + i - 1)]; }
  float elist(int32_t i) const { return work[static_cast<size_t>(3 * limit + i - 1)]; }
  int32_t iord(int32_t i) const { return iwork[static_cast<size_t>(i - 1)]; }
};

// The console text of the abnormal-return message with error number ier.
std::string abnormalReturnMessage(int32_t ier) {
  std::istringstream noInput;
  std::ostringstream out;
  Console expected(noInput, out);
  expected.writeFree({26, ier});
  expected.writeFree({"ABNORMAL RETURN FROM  INTG"});
  return out.str();
}

struct KnownIntegral {
  const char* name;
  QuadratureIntegrand f;
  float bound;
  int32_t inf;
  double exact;
};

TEST(IntgTest, KnownIntegralsMeetTheRelativeTolerance) {
  const KnownIntegral cases[] = {
      {"exp(-x) on (0,inf)", expNeg, 0.0f, 1, 1.0},
      {"1/(1+x^2) on (0,inf)", lorentz, 0.0f, 1, kPi / 2.0},
      {"x^-1.5 on (1,inf)", powerMinus15, 1.0f, 1, 2.0},
      {"exp(-x/10) sin x on (0,inf)", dampedSine, 0.0f, 1, 1.0 / 1.01},
      {"exp(x) on (-inf,1)", expPos, 1.0f, -1, kE},
      {"exp(-x^2) on the line", gaussian, 0.0f, 2, std::sqrt(kPi)},
      {"1/(1+x^2) on the line, BOUND ignored", lorentz, 5.0f, 2, kPi},
  };
  for (const KnownIntegral& c : cases) {
    Quadrature q;
    q.bound = c.bound;
    q.inf = c.inf;
    q.run(c.f);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(q.ier, 0);
    EXPECT_EQ(q.console, "");
    const double trueError = std::fabs(static_cast<double>(q.result) - c.exact);
    EXPECT_LE(trueError, 1.0E-04 * std::fabs(c.exact));
    EXPECT_LE(trueError, static_cast<double>(q.abserr));
    EXPECT_GE(q.last, 1);
    EXPECT_EQ(q.neval, (c.inf == 2 ? 2 : 1) * (30 * q.last - 15));
  }
}

// The subinterval lists on return: the intervals tile (0, 1], RLIST and ELIST hold a rule
// result each, and IORD orders all of them by decreasing error (few enough intervals that
// the whole list is kept ordered).
TEST(IntgTest, SubintervalListsTileTheMappedRangeInErrorOrder) {
  QuietMessages quiet;
  Quadrature q;
  q.run(dampedSine);
  ASSERT_EQ(q.ier, 0);
  ASSERT_GT(q.last, 3);
  ASSERT_LE(q.last, q.limit / 2 + 2);
  std::vector<int32_t> byLeftEnd(static_cast<size_t>(q.last));
  std::iota(byLeftEnd.begin(), byLeftEnd.end(), 1);
  std::sort(byLeftEnd.begin(), byLeftEnd.end(), [&](int32_t a, int32_t b) { return q.alist(a) < q.alist(b); });
  EXPECT_EQ(q.alist(byLeftEnd.front()), 0.0f);
  EXPECT_EQ(q.blist(byLeftEnd.back()), 1.0f);
  for (size_t k = 1; k < byLeftEnd.size(); ++k) EXPECT_EQ(q.alist(byLeftEnd[k]), q.blist(byLeftEnd[k - 1]));

  std::vector<int32_t> order;
  for (int32_t k = 1; k <= q.last; ++k) order.push_back(q.iord(k));
  for (int32_t k = 2; k <= q.last; ++k) EXPECT_GE(q.elist(q.iord(k - 1)), q.elist(q.iord(k)));
  std::sort(order.begin(), order.end());
  for (int32_t k = 1; k <= q.last; ++k) EXPECT_EQ(order[static_cast<size_t>(k - 1)], k);

  // Each list entry is the rule on its interval.
  for (int32_t k = 1; k <= q.last; ++k) {
    float result, abserr, resabs, resasc;
    QK15I(dampedSine, 0.0f, 1, q.alist(k), q.blist(k), result, abserr, resabs, resasc, quiet.caller);
    EXPECT_EQ(q.rlist(k), result) << k;
    EXPECT_EQ(q.elist(k), abserr) << k;
  }
}

TEST(IntgTest, MappingSelectsTheRangeOfInf) {
  struct Case {
    int32_t inf;
    float bound;
    float lowest, highest;  // expected range of abscissae
  };
  for (const Case& c : {Case{1, 2.0f, 2.0f, 1.0e30f}, Case{-1, 2.0f, -1.0e30f, 2.0f}, Case{2, 2.0f, -1.0e30f, 1.0e30f}}) {
    lowestX = 1.0e30f;
    highestX = -1.0e30f;
    Quadrature q;
    q.bound = c.bound;
    q.inf = c.inf;
    q.run(recordingExp);
    SCOPED_TRACE(c.inf);
    EXPECT_GE(lowestX, c.lowest);
    EXPECT_LE(highestX, c.highest);
    // The whole line is covered on both sides of zero, whatever BOUND says.
    if (c.inf == 2) {
      EXPECT_LT(lowestX, -10.0f);
      EXPECT_GT(highestX, 10.0f);
    }
    const double exact = c.inf == 1 ? std::exp(-2.0) : c.inf == -1 ? 2.0 - std::exp(-2.0) : 2.0;
    EXPECT_NEAR(q.result, exact, 1.0E-04 * exact);
  }
}

// A rule whose error is zero ends at once: an identically zero integrand, and on the whole
// line an odd integrand, whose values F(x) + F(-x) cancel exactly.
TEST(IntgTest, ZeroErrorOfTheFirstRuleEndsAtOnce) {
  struct Case {
    QuadratureIntegrand f;
    int32_t inf;
    int32_t neval;
  };
  for (const Case& c : {Case{zero, 1, 15}, Case{zero, -1, 15}, Case{oddGaussian, 2, 30}}) {
    Quadrature q;
    q.inf = c.inf;
    q.run(c.f);
    EXPECT_EQ(q.result, 0.0f);
    EXPECT_EQ(q.abserr, 0.0f);
    EXPECT_EQ(q.ier, 0);
    EXPECT_EQ(q.last, 1);
    EXPECT_EQ(q.neval, c.neval);
    EXPECT_EQ(q.console, "");
  }
}

TEST(IntgTest, InvalidInputReturnsZerosWithTheMessage) {
  struct Case {
    const char* name;
    float epsabs, epsrel;
    int32_t limit, lenw;
  };
  const Case cases[] = {
      {"relative tolerance below 50 EPMACH", 0.0f, 1.0E-15f, 100, 400},
      {"negative absolute tolerance", -1.0f, 1.0E-06f, 100, 400},
      {"no subinterval allowed", 1.0E-03f, 1.0E-04f, 0, 400},
      {"work array too short", 1.0E-03f, 1.0E-04f, 100, 399},
  };
  for (const Case& c : cases) {
    Quadrature q;
    q.epsabs = c.epsabs;
    q.epsrel = c.epsrel;
    q.limit = c.limit;
    q.lenw = c.lenw;
    q.run(expNeg);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(q.ier, 6);
    EXPECT_EQ(q.result, 0.0f);
    EXPECT_EQ(q.abserr, 0.0f);
    EXPECT_EQ(q.neval, 0);
    EXPECT_EQ(q.last, 0);
    EXPECT_EQ(q.console, abnormalReturnMessage(6));
  }
}

// With one subinterval the first rule is the answer, even when its error already meets the
// tolerance, and the limit is reported.
TEST(IntgTest, LimitOfOneReturnsTheFirstRule) {
  QuietMessages quiet;
  for (QuadratureIntegrand f : {expNeg, lorentz}) {
    Quadrature q;
    q.limit = 1;
    q.lenw = 4;
    q.epsrel = 0.5f;
    q.run(f);
    float result, abserr, resabs, resasc;
    QK15I(f, 0.0f, 1, 0.0f, 1.0f, result, abserr, resabs, resasc, quiet.caller);
    EXPECT_EQ(q.ier, 1);
    EXPECT_EQ(q.result, result);
    EXPECT_EQ(q.abserr, abserr);
    EXPECT_EQ(q.last, 1);
    EXPECT_EQ(q.neval, 15);
    EXPECT_EQ(q.console, abnormalReturnMessage(1));
  }
}

TEST(IntgTest, DivergentIntegralEndsWithAFiniteResultAndAnError) {
  Quadrature q;
  q.bound = 1.0f;
  q.run(reciprocal);
  EXPECT_NE(q.ier, 0);
  EXPECT_LE(q.ier, 5);
  EXPECT_TRUE(std::isfinite(q.result));
  EXPECT_TRUE(std::isfinite(q.abserr));
  EXPECT_LE(q.last, q.limit);
  EXPECT_EQ(q.neval, 30 * q.last - 15);
  EXPECT_EQ(q.console, abnormalReturnMessage(q.ier));
}

// Each abnormal end is returned with its code lowered by one from the internal one, and the
// message carries the returned code.
TEST(IntgTest, AbnormalEndsReturnTheirCodeWithTheMessage) {
  struct Case {
    const char* name;
    QuadratureIntegrand f;
    float bound, epsabs, epsrel;
    int32_t ier, last;
  };
  const Case cases[] = {
      {"roundoff", singularAtZero, -2.0f, 1.0E-03f, 1.0E-03f, 2, 72},
      {"bad integrand behaviour at x = 0", singularAtZero, 0.0f, 0.0f, 1.0E-04f, 3, 26},
      {"extrapolation does not converge", singularAtZero, -2.0f, 0.0f, 1.0E-02f, 4, 47},
      {"error sum above the area: judged divergent", lorentz, 99.9f, 0.0f, 1.0E-02f, 5, 3},
  };
  for (const Case& c : cases) {
    Quadrature q;
    q.bound = c.bound;
    q.epsabs = c.epsabs;
    q.epsrel = c.epsrel;
    q.run(c.f);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(q.ier, c.ier);
    EXPECT_EQ(q.last, c.last);
    EXPECT_EQ(q.neval, 30 * c.last - 15);
    EXPECT_TRUE(std::isfinite(q.result));
    EXPECT_EQ(q.console, abnormalReturnMessage(c.ier));
  }
}

// The epsilon table is shared static storage: a call gives the same bits whatever ran before.
TEST(IntgTest, ResultDoesNotDependOnEarlierCalls) {
  Quadrature first;
  first.run(dampedSine);
  Quadrature other;
  other.bound = 1.0f;
  other.run(reciprocal);
  Quadrature again;
  again.run(dampedSine);
  EXPECT_EQ(again.result, first.result);
  EXPECT_EQ(again.abserr, first.abserr);
  EXPECT_EQ(again.last, first.last);
  EXPECT_EQ(again.work, first.work);
  EXPECT_EQ(again.iwork, first.iwork);
}

// The mapped integrand g(t) = F(x)/t/t with F(x) = 1/(1+x)^2 is 1 on (0, 1]: the rule returns
// the interval length, with an error at the roundoff floor 50*EPMACH*RESABS.
TEST(Qk15iTest, ConstantMappedIntegrandIsIntegratedExactly) {
  QuietMessages quiet;
  auto f = [](float& x, void*) { return 1.0f / ((1.0f + x) * (1.0f + x)); };
  float result, abserr, resabs, resasc;
  QK15I(f, 0.0f, 1, 0.25f, 0.75f, result, abserr, resabs, resasc, quiet.caller);
  EXPECT_FLOAT_EQ(result, 0.5f);
  EXPECT_FLOAT_EQ(resabs, 0.5f);
  EXPECT_LT(resasc, 1.0E-06f);
  EXPECT_LE(abserr, 50.0f * 1.19E-07f * resabs);
}

// Wynn's epsilon algorithm on the partial sums of 1 - 1/2 + 1/3 - ... converges to ln 2 far
// faster than the sums themselves.
TEST(EaTest, AcceleratesAlternatingSeries) {
  QuietMessages quiet;
  std::vector<float> epstab(static_cast<size_t>(kEpsilonLimit + 7), 0.0f);
  bool newflg = true;
  float sum = 0.0f, result = 0.0f, abserr = 0.0f;
  int32_t ierr = -1;
  for (int32_t k = 1; k <= 12; ++k) {
    sum = sum + (k % 2 == 1 ? 1.0f : -1.0f) / static_cast<float>(k);
    EA(newflg, sum, kEpsilonLimit, result, abserr, epstab.data(), ierr, quiet.messages);
    EXPECT_FALSE(newflg);
    EXPECT_EQ(ierr, 0);
  }
  const double trueError = std::fabs(static_cast<double>(result) - std::log(2.0));
  EXPECT_LT(trueError, 1.0E-05);
  EXPECT_LE(trueError, static_cast<double>(abserr));
  EXPECT_GT(std::fabs(static_cast<double>(sum) - std::log(2.0)), 0.03);
  // Every value after the first two of the sequence is an extrapolation.
  EXPECT_EQ(epstab[static_cast<size_t>(kEpsilonLimit + 3)], 10.0f);
}

TEST(EaTest, ShortTableIsRejectedWithTheMessage) {
  std::vector<float> epstab(10, 0.0f);
  bool newflg = true;
  float result = 7.0f, abserr = 8.0f;
  int32_t ierr = 0;
  QuietMessages quiet;
  EA(newflg, 1.0f, 2, result, abserr, epstab.data(), ierr, quiet.messages);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(result, 7.0f);
  EXPECT_EQ(abserr, 8.0f);
  CapturedConsole expected;
  expected.console().writeFree({21, 1});
  expected.console().writeFree({"LIMEXP IS LESS THAN 3"});
  EXPECT_EQ(quiet.captured.shown(), expected.shown());
}

// Random bisections: after each, IORD(1..LAST) lists all intervals by decreasing error and
// MAXERR is the first of them.
TEST(QpsrtTest, KeepsTheListOrderedByError) {
  const int32_t limit = 200;
  std::vector<float> elist(static_cast<size_t>(limit), 0.0f);
  std::vector<int32_t> iord(static_cast<size_t>(limit), 0);
  auto e = [&](int32_t i) -> float& { return elist[static_cast<size_t>(i - 1)]; };
  uint32_t seed = 12345u;
  auto random = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  e(1) = 1.0f;
  iord[0] = 1;
  int32_t maxerr = 1, nrmax = 1;
  float ermax = e(1);
  for (int32_t last = 2; last <= 60; ++last) {
    const float parent = e(maxerr);
    e(maxerr) = parent * random();
    e(last) = parent * random();
    if (e(last) > e(maxerr)) std::swap(e(last), e(maxerr));
    QPSRT(limit, last, maxerr, ermax, elist.data(), iord.data(), nrmax);
    ASSERT_EQ(nrmax, 1);
    std::vector<int32_t> order(iord.begin(), iord.begin() + last);
    for (int32_t k = 1; k < last; ++k) ASSERT_GE(e(order[static_cast<size_t>(k - 1)]), e(order[static_cast<size_t>(k)])) << last;
    EXPECT_EQ(maxerr, order[0]);
    EXPECT_EQ(ermax, e(maxerr));
    std::sort(order.begin(), order.end());
    for (int32_t k = 1; k <= last; ++k) ASSERT_EQ(order[static_cast<size_t>(k - 1)], k);
  }
}

// An interval whose bisection raised its error moves up past the candidates above NRMAX.
TEST(QpsrtTest, RaisedErrorMovesAboveTheCurrentCandidates) {
  // Errors of intervals 1..4 after interval 3, at position NRMAX = 2, was bisected into 3
  // and 4; the half left at 3 now has the largest error.
  const std::vector<float> elist = {5.0f, 2.0f, 9.0f, 1.0f};
  std::vector<int32_t> iord = {1, 3, 2, 0};
  int32_t maxerr = 3, nrmax = 2;
  float ermax = 0.0f;
  QPSRT(100, 4, maxerr, ermax, elist.data(), iord.data(), nrmax);
  EXPECT_EQ(nrmax, 1);
  EXPECT_EQ(iord, (std::vector<int32_t>{3, 1, 2, 4}));
  EXPECT_EQ(maxerr, 3);
  EXPECT_EQ(ermax, 9.0f);
}

}  // namespace

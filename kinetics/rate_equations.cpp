#include "kinetics/rate_equations.h"

#include <algorithm>
#include <array>
#include <utility>

// The rate equations are linear in Y with coefficients that depend only on the rate constants
// and the mean populations, both fixed between two bindings. The binding therefore evaluates
// every coefficient once, with the same operations in the same order as the per-call formulas,
// and rateRhs only multiplies and adds: its results are bit for bit those of evaluating the
// formulas on every call.

namespace {

// Mean-field rates per electron (l) and per vacancy (g) of each subshell, and the LMM factor F
// of the n = 3 distributions.
struct MeanFieldRates {
  float l1s, l2s, l2p, g1s, g2s, g2p;
  float l3s, l3p, l3d, g3s, g3p, g3d;
  float F;
};


MeanFieldRates meanFieldRates(const RateConstants& r, const MeanPopulations& y) {
  MeanFieldRates m;
  m.l1s = (2.0f - y.y3s) * r.exc1s3s + (6.0f - y.y3p) * r.exc1s3p + (10.0f - y.y3d) * r.exc1s3d + r.ion1s;
  m.l2s = (2.0f - y.y3s) * r.exc2s3s + (6.0f - y.y3p) * r.exc2s3p + (10.0f - y.y3d) * r.exc2s3d + r.ion2s;
  m.l2p = (2.0f - y.y3s) * r.exc2p3s + (6.0f - y.y3p) * r.exc2p3p + (10.0f - y.y3d) * r.exc2p3d + r.ion2p;
  m.g1s = y.y3p * r.dex3p1s + y.y3s * r.exc1s3s + y.y3d * r.exc1s3d + r.cap1s;
  m.g2s = y.y3p * r.dex3p2s + y.y3s * r.exc2s3s + y.y3d * r.exc2s3d + r.cap2s + r.augLMM * y.pairs3;
  m.g2p = y.y3s * r.dex3s2p + y.y3d * r.dex3d2p + y.y3p * r.exc2p3p + r.cap2p + r.augLMM * y.pairs3;
  m.l3s = (6.0f - y.y3p) * r.exc3s3p + (6.0f - y.y2p) * r.dex3s2p + (2.0f - y.y2s) * r.exc2s3s +
          (2.0f - y.y1s) * r.exc1s3s + r.ion3s + y.y2 * (2.0f - y.y1s) * r.augKLM;
  m.l3p = (2.0f - y.y2s) * r.dex3p2s + (2.0f - y.y1s) * r.dex3p1s + (6.0f - y.y2p) * r.exc2p3p +
          r.ion3p + (2.0f - y.y3s) * r.exc3s3p + (10.0f - y.y3d) * r.exc3p3d +
          y.y2 * (2.0f - y.y1s) * r.augKLM;
  m.l3d = (6.0f - y.y2p) * r.dex3d2p + (2.0f - y.y2s) * r.exc2s3d + (6.0f - y.y3p) * r.exc3p3d +
          (2.0f - y.y1s) * r.exc1s3d + r.ion3d + y.y2 * (2.0f - y.y1s) * r.augKLM;
  m.g3s = y.y2p * r.exc2p3s + y.y2s * r.exc2s3s + y.y1s * r.exc1s3s + y.y3p * r.exc3s3p + r.cap3s;
  m.g3p = y.y2p * r.exc2p3p + y.y2s * r.exc2s3p + y.y1s * r.exc1s3p + y.y3s * r.exc3s3p +
          y.y3d * r.exc3p3d + r.cap3p;
  m.g3d = y.y2p * r.exc2p3d + y.y2s * r.exc2s3d + y.y1s * r.exc1s3d + y.y3p * r.exc3p3d + r.cap3d;
  m.F = (8.0f - y.y2) * r.augLMM;
  return m;
}

float toFloat(int32_t n) { return static_cast<float>(n); }

// D(k) of the configuration (q, s, p) = (n1s, n2s, n2p), summed left to right.
float configurationLoss(int32_t q, int32_t s, int32_t p, const RateConstants& r, float y3,
                        const MeanFieldRates& m) {
  const float auger = toFloat(p * (p - 1)) * r.augKLL + toFloat(2 * p * s) * r.augKLL +
                      toFloat(s * (s - 1)) * r.augKLL + toFloat(p + s) * y3 * r.augKLM;
  return toFloat(6 - p) * m.g2p + toFloat(2 - s) * m.g2s + toFloat(2 - q) * m.g1s +
         toFloat(p) * m.l2p + toFloat(s) * m.l2s + toFloat(q) * m.l1s +
         toFloat(q * (2 - s) + s * (2 - q)) * r.exc1s2s + toFloat((2 - q) * p) * r.rad2p1s +
         toFloat(q * (6 - p) + p * (2 - q)) * r.exc1s2p +
         toFloat(s * (6 - p) + p * (2 - s)) * r.exc2s2p + toFloat(2 - q) * auger;
}

// The source configurations of the inflows into (q, s, p), in the order of the transition
// table, as offsets of (n1s, n2s, n2p).
struct InflowOffset {
  int32_t dq, ds, dp;
};
constexpr std::array<InflowOffset, kMaxInflows> kInflowOffsets = {{{0, 0, -1},
                                                                   {1, 0, -1},
                                                                   {0, 1, -1},
                                                                   {0, -1, 0},
                                                                   {1, -1, 0},
                                                                   {0, -1, 1},
                                                                   {-1, 0, 0},
                                                                   {-1, 0, 1},
                                                                   {-1, 1, 0},
                                                                   {0, 0, 1},
                                                                   {0, 1, 0},
                                                                   {1, 0, 0},
                                                                   {-1, 0, 2},
                                                                   {-1, 1, 1},
                                                                   {-1, 2, 0},
                                                                   {-1, 0, 1},
                                                                   {-1, 1, 0}}};

// Whether inflow n of the table into (q, s, p) has a source configuration.
constexpr bool inflowExists(int32_t q, int32_t s, int32_t p, int32_t n) {
  const InflowOffset o = kInflowOffsets[static_cast<size_t>(n)];
  return q + o.dq >= 0 && q + o.dq <= 2 && s + o.ds >= 0 && s + o.ds <= 2 && p + o.dp >= 0 && p + o.dp <= 6;
}

// The inflows of every configuration: those into element k are entries first[k] ..
// first[k + 1] - 1, in table order; source holds the element of the source configuration.
struct InflowTable {
  std::array<int32_t, kConfigurations + 1> first{};
  std::array<int32_t, kConfigurations * kMaxInflows> source{};
};

constexpr InflowTable makeInflowTable() {
  InflowTable table;
  int32_t next = 0;
  for (int32_t k = 0; k < kConfigurations; ++k) {
    const int32_t q = k % 3, s = k / 3 % 3, p = k / 9;
    table.first[static_cast<size_t>(k)] = next;
    for (int32_t n = 0; n < kMaxInflows; ++n) {
      if (!inflowExists(q, s, p, n)) continue;
      const InflowOffset o = kInflowOffsets[static_cast<size_t>(n)];
      table.source[static_cast<size_t>(next++)] = (q + o.dq) + 3 * (s + o.ds) + 9 * (p + o.dp);
    }
  }
  table.first[kConfigurations] = next;
  return table;
}
constexpr InflowTable kInflows = makeInflowTable();

// The coefficients of the inflows into (q, s, p) that have a source, in table order, from
// element `first` on; each coefficient is the matching loss term of the source.
void bindInflows(int32_t q, int32_t s, int32_t p, const RateConstants& r, float y3,
                 const MeanFieldRates& m, int32_t first, RateEquations& bound) {
  const std::array<float, kMaxInflows> coefficients = {
      toFloat(7 - p) * m.g2p,
      toFloat((7 - p) * (q + 1)) * r.exc1s2p,
      toFloat((7 - p) * (s + 1)) * r.exc2s2p,
      toFloat(3 - s) * m.g2s,
      toFloat((3 - s) * (q + 1)) * r.exc1s2s,
      toFloat((3 - s) * (p + 1)) * r.exc2s2p,
      toFloat(3 - q) * m.g1s,
      toFloat((3 - q) * (p + 1)) * (r.rad2p1s + r.exc1s2p),
      toFloat((3 - q) * (s + 1)) * r.exc1s2s,
      toFloat(p + 1) * m.l2p,
      toFloat(s + 1) * m.l2s,
      toFloat(q + 1) * m.l1s,
      toFloat((3 - q) * (p + 2) * (p + 1)) * r.augKLL,
      toFloat(2 * (3 - q) * (p + 1) * (s + 1)) * r.augKLL,
      toFloat(2 * (3 - q)) * r.augKLL,
      toFloat((3 - q) * (p + 1)) * y3 * r.augKLM,
      toFloat((3 - q) * (s + 1)) * y3 * r.augKLM};
  int32_t next = first;
  for (int32_t n = 0; n < kMaxInflows; ++n) {
    if (inflowExists(q, s, p, n)) bound.coefficient[static_cast<size_t>(next++)] = coefficients[static_cast<size_t>(n)];
  }
}

// One n = 3 distribution of capacity C starting at element first.
void bindShell3(int32_t first, int32_t C, float g, float l, float O, RateEquations& bound) {
  for (int32_t j = 0; j <= C; ++j) {
    Shell3Coefficients& c = bound.shell3[first - kConfigurations + j];
    c.stay = -(toFloat(C - j) * g + toFloat(j) * l);
    c.fromBelow = toFloat(C - j + 1) * g;
    c.fromAbove = toFloat(j + 1) * l;
    c.augerStay = -(toFloat(j) * O + toFloat(j * (j - 1)));
    c.augerOne = toFloat(j + 1) * O;
    c.augerTwo = toFloat((j + 2) * (j + 1));
  }
}

// The n = 3 distributions: the element of the empty subshell and the capacity.
constexpr int32_t k3s = kFirst3s - 1, k3p = kFirst3p - 1, k3d = kFirst3d - 1;
constexpr int32_t kCapacity3s = 2, kCapacity3p = 6, kCapacity3d = 10;

// dP(j) of one n = 3 distribution of capacity C starting at element first; terms with P
// outside 0..C are absent.
template <int32_t C>
float shell3Rate(const RateEquations& bound, int32_t first, int32_t j, const float* Y) {
  const Shell3Coefficients& c = bound.shell3[first - kConfigurations + j];
  const float* P = Y + first;
  float rate = c.stay * P[j];
  if (j >= 1) rate += c.fromBelow * P[j - 1];
  if (j + 1 <= C) rate += c.fromAbove * P[j + 1];
  float auger = c.augerStay * P[j];
  if (j + 1 <= C) auger += c.augerOne * P[j + 1];
  if (j + 2 <= C) auger += c.augerTwo * P[j + 2];
  return rate + bound.F * auger;
}

// The elements a shell3Rate row reads: P(j − 1) .. P(j + 2) inside 0..C.
template <typename Visit>
void shell3Reads(int32_t first, int32_t C, int32_t j, Visit visit) {
  for (int32_t i = std::max(j - 1, 0); i <= std::min(j + 2, C); ++i) visit(first + i);
}

// dY of configuration element k: its loss, then its inflows in table order, unrolled over the
// table's sources (n is the index sequence of the inflows).
template <int32_t k, size_t... n>
float configurationRate(const RateEquations& bound, const float* Y, std::index_sequence<n...>) {
  constexpr int32_t first = kInflows.first[k];
  float rate = bound.minusLoss[k] * Y[k];
  ((rate += Y[kInflows.source[first + n]] * bound.coefficient[first + n]), ...);
  return rate;
}

// The derivative of element e, as rateRhs computes it.
template <int32_t e>
float elementRate(const RateEquations& bound, const float* Y) {
  if constexpr (e < kConfigurations) {
    return configurationRate<e>(bound, Y, std::make_index_sequence<kInflows.first[e + 1] - kInflows.first[e]>{});
  } else if constexpr (e < k3p) {
    return shell3Rate<kCapacity3s>(bound, k3s, e - k3s, Y);
  } else if constexpr (e < k3d) {
    return shell3Rate<kCapacity3p>(bound, k3p, e - k3p, Y);
  } else {
    return shell3Rate<kCapacity3d>(bound, k3d, e - k3d, Y);
  }
}

// Every element's derivative, in element order.
template <size_t... e>
void allElementRates(const RateEquations& bound, const float* Y, float* YDOT, std::index_sequence<e...>) {
  ((YDOT[e] = elementRate<e>(bound, Y)), ...);
}

// elementRate of each element, indexed by element.
using ElementRate = float (*)(const RateEquations&, const float*);
template <size_t... e>
constexpr std::array<ElementRate, kEquations> elementRateTable(std::index_sequence<e...>) {
  return {&elementRate<e>...};
}
constexpr std::array<ElementRate, kEquations> kElementRates = elementRateTable(std::make_index_sequence<kEquations>{});

// Calls visit(element) for every element the derivative of element e reads (possibly twice).
template <typename Visit>
void elementReads(int32_t e, Visit visit) {
  if (e < kConfigurations) {
    visit(e);
    for (int32_t n = kInflows.first[e]; n < kInflows.first[e + 1]; ++n) visit(kInflows.source[n]);
    return;
  }
  if (e < k3p) return shell3Reads(k3s, kCapacity3s, e - k3s, visit);
  if (e < k3d) return shell3Reads(k3p, kCapacity3p, e - k3p, visit);
  shell3Reads(k3d, kCapacity3d, e - k3d, visit);
}

// The pattern of the reads, column by column: every row is listed once under each element it
// reads, rows in ascending order.
void bindReaders(RateEquations& bound) {
  RateReaders& readers = bound.readers;
  // A row may read an element twice (two inflows from one source); lastRow[element] is the
  // last row listed under the element, so that each pair is listed once.
  std::array<int32_t, kEquations> lastRow{};
  auto forEachRead = [&](auto listed) {
    lastRow.fill(-1);
    for (int32_t e = 0; e < kEquations; ++e) {
      elementReads(e, [&](int32_t read) {
        if (lastRow[read] == e) return;
        lastRow[read] = e;
        listed(e, read);
      });
    }
  };
  std::array<int32_t, kEquations> count{};
  forEachRead([&](int32_t, int32_t read) { ++count[read]; });
  readers.start[0] = 1;
  for (int32_t J = 0; J < kEquations; ++J) readers.start[J + 1] = readers.start[J] + count[J];
  std::array<int32_t, kEquations> next{};
  for (int32_t J = 0; J < kEquations; ++J) next[J] = readers.start[J] - 1;
  forEachRead([&](int32_t row, int32_t read) { readers.row[next[read]++] = row + 1; });
}

}  // namespace

void bindRateEquations(const RateConstants& rates, const MeanPopulations& mean, RateEquations& bound) {
  const MeanFieldRates m = meanFieldRates(rates, mean);
  for (int32_t p = 0; p <= 6; ++p)
    for (int32_t s = 0; s <= 2; ++s)
      for (int32_t q = 0; q <= 2; ++q) {
        const int32_t k = q + 3 * s + 9 * p;
        bound.minusLoss[k] = -configurationLoss(q, s, p, rates, mean.y3, m);
        bindInflows(q, s, p, rates, mean.y3, m, kInflows.first[k], bound);
      }

  bindShell3(k3s, kCapacity3s, m.g3s, m.l3s, 2.0f * (mean.y3p + mean.y3d), bound);
  bindShell3(k3p, kCapacity3p, m.g3p, m.l3p, 2.0f * (mean.y3s + mean.y3d), bound);
  bindShell3(k3d, kCapacity3d, m.g3d, m.l3d, 2.0f * (mean.y3s + mean.y3p), bound);
  bound.F = m.F;
  // The pattern of the reads follows from the state space alone, the same at every binding:
  // it is derived at the first binding of the record.
  if (bound.readers.start[0] == 0) bindReaders(bound);
}

void rateRhs(int32_t& /*N*/, float& /*T*/, float* Y, float* YDOT, void* USERDATA) {
  allElementRates(*static_cast<const RateEquations*>(USERDATA), Y, YDOT, std::make_index_sequence<kEquations>{});
}

void rateRhsRows(int32_t& /*N*/, float& /*T*/, float* Y, int32_t NROW, const int32_t* ROWS, float* YDOT,
                 void* USERDATA) {
  const RateEquations& bound = *static_cast<const RateEquations*>(USERDATA);
  for (int32_t n = 0; n < NROW; ++n) YDOT[ROWS[n] - 1] = kElementRates[static_cast<size_t>(ROWS[n] - 1)](bound, Y);
}

/*
 * Derives the answers about a run from its thickness rows alone, without changing them. Access to
 * a single charge goes through one helper that turns the charge into an electron count, and the
 * searches for maxima share one scan over the rows. The equilibrium search instead compares whole
 * distributions with the last row, so it depends on the rows being in order of thickness.
 */
#include "analysis/run_analysis.h"

#include <algorithm>
#include <cmath>

#include "case/strings.h"

namespace {

// The fraction of charge q in a row; q between lowestCharge(ZP) and ZP.
float fractionOf(const ThicknessRow& row, int32_t ZP, int32_t q) {
  // The index is the number of electrons: for ZP = 36, charge 36 is entry 0 and charge 8 is entry
  // 28. A charge outside the range would read outside the array.
  return row.fractions[static_cast<size_t>(ZP - q)];
}

// The largest difference between the fractions of a row and of the reference row.
double largestDeviation(const ThicknessRow& row, const ThicknessRow& reference) {
  double largest = 0.0;
  for (size_t n = 0; n < row.fractions.size(); ++n) {
    largest = std::max(largest, std::abs(static_cast<double>(row.fractions[n]) - static_cast<double>(reference.fractions[n])));
  }
  return largest;
}

ChargeMaximum maximumOf(const std::vector<ThicknessRow>& rows, int32_t ZP, int32_t q) {
  // Starts from the first row, so the callers turn away an empty run beforehand. The strict
  // comparison below keeps the earliest thickness when a later row only equals the maximum.
  ChargeMaximum best{q, fractionOf(rows.front(), ZP, q), rows.front().thickness};
  for (const ThicknessRow& row : rows) {
    if (fractionOf(row, ZP, q) > best.fraction) {
      best.fraction = fractionOf(row, ZP, q);
      best.thickness = row.thickness;
    }
  }
  return best;
}

}  // namespace

ChargeMoments chargeMoments(const ThicknessRow& row, int32_t ZP) {
  double sum = 0.0, first = 0.0;
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    const double fraction = static_cast<double>(fractionOf(row, ZP, q));
    sum += fraction;
    first += fraction * q;
  }
  // Guards the divisions by the sum below.
  if (sum == 0.0) {
    return {};
  }
  const double mean = first / sum;
  double second = 0.0;
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    // The width needs the mean, hence a second pass. Fractions of 60 and 40 at charges 10 and 9
    // give a mean of 9.6 and a width of √((60 · 0.16 + 40 · 0.36) / 100) = 0.49.
    second += static_cast<double>(fractionOf(row, ZP, q)) * (q - mean) * (q - mean);
  }
  return {mean, std::sqrt(second / sum)};
}

std::string percentagePointsText(double points) {
  return shortestText(points) + (points == 1.0 ? " percentage point" : " percentage points");
}

Equilibrium findEquilibrium(const std::vector<ThicknessRow>& rows, double tolerance) {
  Equilibrium equilibrium;
  equilibrium.tolerance = tolerance;
  if (rows.empty()) {
    equilibrium.reason = "the run has no output thickness";
    return equilibrium;
  }
  // Walks back from the exit and stops at the first row outside the tolerance, so an earlier row
  // that merely crosses the exit distribution on its way does not count as settled.
  size_t settled = rows.size() - 1;
  while (settled > 0 && largestDeviation(rows[settled - 1], rows.back()) <= tolerance) {
    --settled;
  }
  const float from = rows[settled].thickness;
  const float end = rows.back().thickness;
  equilibrium.settledFrom = from;
  // A single row also meets the next condition, so it is tested first to get its own reason.
  if (rows.size() == 1) {
    equilibrium.reason = "the run has a single output thickness";
  } else if (settled + 1 == rows.size()) {
    equilibrium.reason = "the fractions still move by more than " + percentagePointsText(tolerance) +
                         " at the end of the run";
  } else if (!(from <= end / 2.0f)) {
    equilibrium.reason = "the fractions stay within " + percentagePointsText(tolerance) +
                         " of the exit distribution only from " + shortestText(from) +
                         " µg/cm², in the second half of the run; a thicker target would tell whether they have settled";
  } else {
    // With a last thickness of 100, fractions settled from 50 reach equilibrium at 50; settled
    // from 60 they do not.
    equilibrium.thickness = from;
  }
  return equilibrium;
}

std::optional<Problem> checkBestCharge(int32_t ZP, int32_t charge, const std::string& origin) {
  if (charge < lowestCharge(ZP) || charge > ZP) {
    return problemAt(ProblemKind::kInvalidInput, origin, std::to_string(charge),
                     "a charge state of the run, from " + std::to_string(lowestCharge(ZP)) + " to " +
                         std::to_string(ZP));
  }
  return std::nullopt;
}

Outcome<ChargeMaximum> bestThickness(const std::vector<ThicknessRow>& rows, int32_t ZP, int32_t charge,
                                     const std::string& origin) {
  // The charge is checked before the rows are read, because it becomes an array index in
  // maximumOf.
  if (auto problem = checkBestCharge(ZP, charge, origin)) {
    return *problem;
  }
  if (rows.empty()) {
    return Problem{ProblemKind::kInvalidInput, origin + ": the run has no output thickness"};
  }
  return maximumOf(rows, ZP, charge);
}

std::vector<ChargeMaximum> chargeStates(const std::vector<ThicknessRow>& rows, int32_t ZP) {
  std::vector<ChargeMaximum> states;
  if (rows.empty()) {
    return states;
  }
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    const ChargeMaximum maximum = maximumOf(rows, ZP, q);
    if (maximum.fraction > kNoticeableFraction) {
      states.push_back(maximum);
    }
  }
  return states;
}

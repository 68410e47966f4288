/*
 * Reads a two-column stopping-power table and interpolates in it. readStoppingTable goes through
 * the text line by line and returns at the first line it cannot accept, so a table it returns has
 * at least two rows with strictly rising energies. stoppingSegment and chordStoppingPower build on
 * exactly that: the first takes two neighbouring rows without testing the size, and the second
 * divides by the difference of their energies.
 */
#include "case/stopping_table.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <optional>
#include <string_view>

#include "case/case_file.h"
#include "case/strings.h"

namespace {

std::string acceptedRow() {
  return "two numbers per line, energy (MeV/u) and stopping power (MeV/(mg/cm²)): " + stoppingRangesText();
}

// The carriage return is among the separators so that lines ending in CR LF read like those ending
// in LF alone.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The numbers of one line, or none when a field is not a number.
std::optional<std::vector<float>> lineNumbers(std::string_view line) {
  std::vector<float> numbers;
  size_t at = 0;
  while (at < line.size()) {
    if (isSeparator(line[at])) {
      ++at;
      continue;
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), value);
    const size_t stop = static_cast<size_t>(end - line.data());
    // A number must end at a separator or at the end of the line, otherwise "10abc" would pass as
    // 10. A remark behind the numbers is refused too, since # begins no number.
    if (error != std::errc() || (stop < line.size() && !isSeparator(line[stop]))) {
      return std::nullopt;
    }
    numbers.push_back(value);
    at = stop;
  }
  return numbers;
}

bool isComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

Outcome<std::vector<StoppingPoint>> readStoppingTable(const std::string& path, const std::string& origin) {
  Outcome<std::string> read = readBoundedText(path, kMostCaseFileBytes, "stopping-power table");
  if (const Problem* problem = std::get_if<Problem>(&read)) {
    // Keeps the kind of the problem and puts the setting in front, as the read itself knows just
    // the path.
    return Problem{problem->kind, origin + ": " + problem->message};
  }
  const std::string& text = std::get<std::string>(read);
  std::vector<StoppingPoint> table;
  size_t lineStart = 0;
  for (int lineNumber = 1; lineStart < text.size(); ++lineNumber) {
    // The last line may lack its newline: find then gives npos, and the minimum takes the end of
    // the text instead.
    const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // Skipped lines still count in lineNumber, so that the number in a message matches the one an
    // editor shows.
    if (isComment(line)) {
      continue;
    }
    const std::string where = path + ":" + std::to_string(lineNumber);
    const auto numbers = lineNumbers(line);
    if (!numbers || numbers->size() != 2 || !inStoppingRanges({(*numbers)[0], (*numbers)[1]})) {
      return problemAt(ProblemKind::kInvalidInput, where, "\"" + line + "\"", acceptedRow());
    }
    const StoppingPoint point{(*numbers)[0], (*numbers)[1]};
    // Equal energies are refused as well, because two such rows would make the chord divide by
    // zero. The comparison is between floats, so two texts that round to the same float count as
    // equal.
    if (!table.empty() && !(point.energy > table.back().energy)) {
      return problemAt(ProblemKind::kInvalidInput, where, "the energy " + shortestText(point.energy) + " after " + shortestText(table.back().energy),
                     "energies that rise from row to row");
    }
    table.push_back(point);
  }
  if (table.size() < 2) {
    return problemAt(ProblemKind::kInvalidInput, path, std::to_string(table.size()) + " rows", "at least two rows, " + acceptedRow());
  }
  return table;
}

// With rows at 1, 5 and 10, an energy of 7 gives the rows 5 and 10, and so does 20, since upper
// stops at the last row; 0.5 gives 1 and 5. An energy equal to an inner row takes the segment
// below it, where both chords have the same value.
std::array<StoppingPoint, 2> stoppingSegment(const std::vector<StoppingPoint>& table, float energy) {
  size_t upper = 1;
  while (upper + 1 < table.size() && table[upper].energy < energy) {
    ++upper;
  }
  return {table[upper - 1], table[upper]};
}

// Outside the table the line is continued beyond its two rows. For the rows (1, 10) and (5, 30),
// the energy 2 gives 10 + 1·20/4 = 15, and 6 gives 35.
float chordStoppingPower(const std::vector<StoppingPoint>& table, float energy) {
  const auto [p1, p2] = stoppingSegment(table, energy);
  return p1.stoppingPower + (energy - p1.energy) * (p2.stoppingPower - p1.stoppingPower) / (p2.energy - p1.energy);
}

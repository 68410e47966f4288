/*
 * Turns a run's folder into the PlotData that the picture scripts are made from, with problems
 * returned as text beside an empty result. readPlotData reads summary.json first, because whether
 * stopping was followed decides which columns fractions.csv must have, then lets the two tables
 * add their charge states and configurations to the same PlotData. Values from the summary pass
 * through SummaryValues, which remembers its first error and hands back placeholders, so a reader
 * must ask for error() before it trusts them. The tables pass through parseCsv, which admits only
 * numeric cells and rows as long as the header, so the code after it can index a row by column
 * freely.
 */
#include "cli/plot_data.h"

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "analysis/validity.h"

namespace {

using nlohmann::json;

// A charge state gets a curve when its fraction exceeds this somewhere, in percent.
constexpr float kCurveThreshold = 1.0f;

// The whole field must be consumed: "1.5" is read, while "", " 1.5", "+1.5" and "1.5x" give none.
// from_chars ignores the locale, so the decimal sign is a point wherever the program runs.
std::optional<float> parseFloat(const std::string& field) {
  float value = 0.0f;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<size_t> columnIndex(const CsvTable& table, const std::string& name) {
  const auto found = std::find(table.columns.begin(), table.columns.end(), name);
  // With duplicate names the first column wins.
  if (found == table.columns.end()) return std::nullopt;
  return static_cast<size_t>(found - table.columns.begin());
}

// The member at a dotted path such as "inputs.projectile.charge" or "inputs.layers.0.thickness";
// null when one is missing.
const json* member(const json& root, const std::string& path) {
  const json* node = &root;
  std::istringstream names(path);
  std::string name;
  while (std::getline(names, name, '.')) {
    if (node->is_array()) {
      // An overlong digit string makes strtoul return its largest value, which the size test below
      // refuses. The digits test is still needed, since strtoul would read "x" as 0 and so pick
      // the first element.
      const size_t index = std::strtoul(name.c_str(), nullptr, 10);
      const bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || index >= node->size()) return nullptr;
      node = &(*node)[index];
      continue;
    }
    // A number, text or null with names of the path still left ends the search here.
    if (!node->is_object()) return nullptr;
    const auto found = node->find(name);
    if (found == node->end()) return nullptr;
    node = &*found;
  }
  // The pointer leads into `root` itself, so it is valid only as long as that document lives and
  // is not changed.
  return node;
}

// Reads the values of summary.json; the first missing or mistyped key becomes the error.
class SummaryValues {
 public:
  // `prefix` names where `root` lies in summary.json ("empirical.formulas[0].").
  explicit SummaryValues(const json& root, std::string prefix = "") : root_(root), prefix_(std::move(prefix)) {}

  float number(const std::string& path) {
    const json* value = member(root_, path);
    // Finiteness is tested after the conversion to float: 1e40 is a valid JSON number but infinite
    // as a float, and so it is refused.
    if (value != nullptr && value->is_number() && std::isfinite(value->get<float>())) return value->get<float>();
    fail(path, value, "a number");
    return 0.0f;
  }
  std::string text(const std::string& path) {
    const json* value = member(root_, path);
    if (value != nullptr && value->is_string()) return value->get<std::string>();
    fail(path, value, "a string");
    return "";
  }
  // A number, or none for null.
  std::optional<float> numberOrNull(const std::string& path) {
    const json* value = member(root_, path);
    // Only a JSON null means no value here. A missing key goes on to number(), which records it as
    // an error.
    if (value != nullptr && value->is_null()) return std::nullopt;
    return number(path);
  }
  // The texts of an array of strings; none when the key is absent (a folder of an earlier version).
  std::vector<std::string> textsOrNone(const std::string& path) {
    std::vector<std::string> texts;
    const json* value = member(root_, path);
    if (value == nullptr) return texts;
    if (!value->is_array()) {
      fail(path, value, "an array of strings");
      return texts;
    }
    for (const json& text : *value) {
      if (!text.is_string()) {
        fail(path, &text, "a string");
        // The texts before the bad element are returned, but the recorded error makes readSummary
        // drop them.
        return texts;
      }
      texts.push_back(text.get<std::string>());
    }
    return texts;
  }
  // The objects of an array at the path; none when the key is absent.
  std::vector<SummaryValues> objectsOrNone(const std::string& path) {
    std::vector<SummaryValues> objects;
    const json* value = member(root_, path);
    if (value == nullptr) return objects;
    if (!value->is_array()) {
      fail(path, value, "an array");
      return objects;
    }
    for (const json& object : *value) {
      // The size before insertion is the element's index, giving prefixes such as
      // "empirical.formulas[0].". Each new reader keeps its own error, which this one never sees,
      // so the caller has to ask each of them.
      objects.emplace_back(object, path + "[" + std::to_string(objects.size()) + "].");
    }
    return objects;
  }
  // True unless the key is absent, null or false.
  bool switchedOn(const std::string& path) const {
    const json* value = member(root_, path);
    return value != nullptr && !value->is_null() && *value != false;
  }
  // True when the key holds this text.
  bool isText(const std::string& path, const std::string& text) const {
    const json* value = member(root_, path);
    return value != nullptr && *value == text;
  }
  const std::string& error() const { return error_; }

 private:
  void fail(const std::string& path, const json* found, const char* expected) {
    // Reading goes on after a failure, so later failures must not replace the first one.
    if (!error_.empty()) return;
    error_ = "summary.json: " + prefix_ + path + (found == nullptr ? " is missing" : " is " + found->dump()) +
             "; expected " + expected;
  }

  // Held by reference: the JSON document must outlive this reader and the readers objectsOrNone
  // makes from it.
  const json& root_;
  std::string prefix_;
  std::string error_;
};

// The name of a target of summary.json: its element, formula or material, or the elements of
// its mass fractions ("Co-Cr-Ni by mass").
std::string targetName(const json& root, const std::string& target, SummaryValues& values) {
  if (const json* fractions = member(root, target + ".mass_fractions"); fractions != nullptr && fractions->is_object()) {
    std::string name;
    // A json object iterates in key order, so the symbols come out alphabetically, whatever their
    // order in the file or their fractions.
    for (const auto& [symbol, fraction] : fractions->items()) name += (name.empty() ? "" : "-") + symbol;
    return name + " by mass";
  }
  for (const char* key : {"formula", "material"}) {
    // The key is read again through `values`, so that one that is present but not a string is
    // recorded as an error.
    if (member(root, target + "." + key) != nullptr) return values.text(target + "." + key);
  }
  // Also reached when the target has none of the known keys; the error then names the element as
  // missing.
  return values.text(target + ".element");
}

// The run's description from summary.json; the error names the key.
PlotDataReading readSummary(const std::string& text) {
  // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return {std::nullopt, "summary.json is not valid JSON"};
  SummaryValues values(root);
  PlotData data;
  data.projectile = values.text("inputs.projectile.element");
  data.incidentCharge = values.number("inputs.projectile.charge");
  data.energy = values.number("inputs.projectile.energy");
  const json* layers = member(root, "inputs.layers");
  // Without a layer list the run counts as one layer, described by inputs.target.
  const size_t count = layers != nullptr && layers->is_array() ? layers->size() : 1;
  for (size_t i = 0; i < count; ++i) {
    const std::string layer = layers != nullptr ? "inputs.layers." + std::to_string(i) : "inputs.target";
    // Pushed before this layer's thickness is added, so the sum covers the layers above it:
    // thicknesses 0.1 and 0.2 give the single boundary 100 and a total of 0.3.
    if (i > 0) data.layerBoundaries.push_back(data.targetThickness * 1000.0f);
    data.target += (i == 0 ? "" : " + ") + targetName(root, layer, values);
    data.targetThickness += values.number(layer + ".thickness");
  }
  data.stopping = values.switchedOn("inputs.stopping") && !values.isText("inputs.stopping.model", "off");
  for (size_t i = 0; layers != nullptr && i < count; ++i) {
    // One layer with stopping is enough; addFractions then insists on the energy column.
    data.stopping = data.stopping || values.switchedOn("inputs.layers." + std::to_string(i) + ".stopping");
  }
  data.equilibriumThickness = values.numberOrNull("equilibrium.thickness_ug_cm2");
  data.exitQmean = values.number("exit.qmean");
  for (const std::string& warning : values.textsOrNone("warnings")) data.warnings.push_back(warningHeadline(warning));
  for (SummaryValues& formula : values.objectsOrNone("empirical.formulas")) {
    data.empirical.push_back({formula.text("name"), formula.number("qmean")});
    // Must be checked inside the loop, because a formula's error does not reach `values`.
    if (!formula.error().empty()) return {std::nullopt, formula.error()};
  }
  // This one check covers the reads made through `values` above; without it, the placeholders 0
  // and "" would pass as data.
  if (!values.error().empty()) return {std::nullopt, values.error()};
  return {data, ""};
}

// The charge states, first thickness and drawn columns from fractions.csv.
std::string addFractions(const CsvTable& table, PlotData& data) {
  // Of these columns only the thickness is read here; the others are merely required to exist.
  std::vector<std::string> needed = {"thickness_ug_cm2", "qmean_in", "qmean_out", "width"};
  if (data.stopping) needed.push_back("energy_MeV_u");
  for (const std::string& name : needed) {
    if (!columnIndex(table, name)) return "fractions.csv has no column " + name;
  }
  const size_t thickness = *columnIndex(table, "thickness_ug_cm2");
  // Skips a row at thickness 0: with rows at 0, 0.01 and 0.02 the first thickness is 0.01.
  const auto firstPositive = std::find_if(table.rows.begin(), table.rows.end(),
                                          [thickness](const auto& row) { return row[thickness] > 0.0f; });
  if (firstPositive == table.rows.end()) return "fractions.csv has no row of positive thickness";
  data.firstThickness = (*firstPositive)[thickness];
  for (size_t column = 0; column < table.columns.size(); ++column) {
    const std::optional<int32_t> charge = chargeOfColumn(table.columns[column]);
    // Names such as "qmean_in" also begin with q but hold no whole number after it, so they are
    // passed over here.
    if (!charge) continue;
    const auto peak = std::max_element(table.rows.begin(), table.rows.end(),
                                       [column](const auto& a, const auto& b) { return a[column] < b[column]; });
    // A peak of exactly 1 % gets no curve. Among equal maxima max_element gives the earliest row,
    // so fractions 0.4, 12.5 and 12.5 at thicknesses 1, 2 and 5 put the peak at (2, 12.5).
    if (peak != table.rows.end() && (*peak)[column] > kCurveThreshold) {
      // Both lists grow together, so a charge state and its peak share an index.
      data.chargeStates.push_back(*charge);
      data.chargePeaks.push_back({(*peak)[thickness], (*peak)[column]});
    }
  }
  if (data.chargeStates.empty()) return "fractions.csv has no charge-state column above 1 %";
  return "";
}

std::string addConfigurations(const CsvTable& table, PlotData& data) {
  // front() is valid because csvFields returns at least one field.
  if (table.columns.front() != "thickness_ug_cm2") return "configurations.csv does not start with thickness_ug_cm2";
  for (size_t column = 1; column < table.columns.size(); ++column) {
    if (table.columns[column] != "energy_MeV_u" && table.columns[column] != "layer") {
      data.configurations.push_back(table.columns[column]);
    }
  }
  if (data.configurations.empty()) return "configurations.csv has no configuration column";
  return "";
}

// Reads the table `name` of the folder and hands it to `add`; the error of either, or empty.
std::string addTable(const std::filesystem::path& folder, const std::string& name,
                     std::string (*add)(const CsvTable&, PlotData&), PlotData& data) {
  const std::optional<std::string> text = fileText(folder / name);
  if (!text) return "cannot read " + (folder / name).string();
  const CsvReading csv = parseCsv(*text, name);
  return csv.table ? add(*csv.table, data) : csv.error;
}

}  // namespace

std::optional<std::string> fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit of `text`, not of `file`, so it yields an empty string rather
  // than none.
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

// Splits one line at the commas outside quotes: "a,,b" has three fields, the middle one empty, and
// an empty line has one. A comma between quotes belongs to its field.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Must be tested before the single quote: a doubled quote inside quotes stands for one quote
    // character, and the plain branch would toggle twice and lose it.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

CsvReading parseCsv(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  if (std::getline(lines, line) && !line.empty() && line.back() == '\r') line.pop_back();
  // Covers an empty text too, since the failed read leaves `line` empty.
  if (line.empty()) return {std::nullopt, name + " has no header line"};
  CsvTable table{csvFields(line), {}};
  for (int32_t number = 2; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = csvFields(line);
    const std::string where = name + " line " + std::to_string(number);
    // Keeps the rows as long as the header, which addFractions relies on when it indexes them by
    // column.
    if (fields.size() != table.columns.size()) {
      return {std::nullopt, where + " has " + std::to_string(fields.size()) + " fields, the header " +
                                std::to_string(table.columns.size())};
    }
    std::vector<float> row;
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::optional<float> value = parseFloat(fields[i]);
      if (!value) {
        return {std::nullopt, where + ", column " + table.columns[i] + ": '" + fields[i] + "' is not a number"};
      }
      row.push_back(*value);
    }
    table.rows.push_back(std::move(row));
  }
  return {table, ""};
}

std::optional<int32_t> chargeOfColumn(const std::string& column) {
  if (column.size() < 2 || column[0] != 'q') return std::nullopt;
  int32_t charge = 0;
  const char* end = column.data() + column.size();
  const auto [stop, error] = std::from_chars(column.data() + 1, end, charge);
  // "q12" gives 12; "q", "q5+" and a number too large for int32_t give none.
  if (error != std::errc() || stop != end) return std::nullopt;
  return charge;
}

PlotDataReading readPlotData(const std::filesystem::path& folder) {
  const std::optional<std::string> summary = fileText(folder / "summary.json");
  if (!summary) return {std::nullopt, "cannot read " + (folder / "summary.json").string()};
  PlotDataReading reading = readSummary(*summary);
  if (!reading.data) return reading;
  std::string error = addTable(folder, "fractions.csv", addFractions, *reading.data);
  if (error.empty()) error = addTable(folder, "configurations.csv", addConfigurations, *reading.data);
  // A new result without data is returned, so that a half-filled PlotData never reaches the
  // caller.
  if (!error.empty()) return {std::nullopt, error};
  return reading;
}

#include "cli/scan_plots.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <nlohmann/json.hpp>

#include "case/strings.h"
#include "cli/plot_data.h"

namespace {

using nlohmann::json;

// The quantity of one picture: its scan.csv column, its axis label and its file name.
struct Quantity {
  const char* name;
  const char* column;
  std::string label;
  bool logarithmic;
  bool empiricalBand = false;  // the empirical band shaded behind each curve
};

std::string axisLabel(ScanAxisKind kind) {
  switch (kind) {
    case ScanAxisKind::kEnergy: return "incident energy (MeV/u)";
    case ScanAxisKind::kTarget: return "target";
    case ScanAxisKind::kCharge: return "incident charge";
    case ScanAxisKind::kThickness: return "target thickness (mg/cm^2)";
  }
  return "";
}

// The legend text of one value of the curves' axis.
std::string curveTitle(ScanAxisKind kind, const std::string& value) {
  switch (kind) {
    case ScanAxisKind::kEnergy: return literalText(value) + " MeV/u";
    case ScanAxisKind::kTarget: return literalText(value);
    case ScanAxisKind::kCharge: return "q = " + literalText(value);
    case ScanAxisKind::kThickness: return literalText(value) + " mg/cm^2";
  }
  return "";
}

std::optional<ScanAxisKind> axisOfColumn(const std::string& column) {
  for (const ScanAxisKind kind :
       {ScanAxisKind::kEnergy, ScanAxisKind::kTarget, ScanAxisKind::kCharge, ScanAxisKind::kThickness}) {
    if (column == axisColumn(kind)) return kind;
  }
  return std::nullopt;
}

bool isAxis(const std::vector<ScanAxis>& axes, ScanAxisKind kind) {
  return std::any_of(axes.begin(), axes.end(), [kind](const ScanAxis& axis) { return axis.kind == kind; });
}

// The member of a JSON object as text: a string as it is (made literal enhanced text), a number
// with its shortest digits ("10", "0.2"), "?" for anything else or a missing member.
std::string memberText(const json& object, const char* key) {
  const auto member = object.is_object() ? object.find(key) : object.end();
  if (!object.is_object() || member == object.end()) return "?";
  if (member->is_string()) return literalText(member->get<std::string>());
  return member->is_number() ? shortestText(member->get<double>()) : "?";
}

// "Ar^{10+} at 10 MeV/u through C, 0.2 mg/cm^2", leaving out what the axes vary, from the inputs
// of a point in scan.json.
std::string scanSubject(const json& inputs, const std::vector<ScanAxis>& axes) {
  const json none;
  const json& projectile = inputs.contains("projectile") ? inputs["projectile"] : none;
  const json& target = inputs.contains("target") ? inputs["target"] : none;
  std::string subject = memberText(projectile, "element");
  if (!isAxis(axes, ScanAxisKind::kCharge)) subject += "^{" + memberText(projectile, "charge") + "+}";
  if (!isAxis(axes, ScanAxisKind::kEnergy)) subject += " at " + memberText(projectile, "energy") + " MeV/u";
  if (!isAxis(axes, ScanAxisKind::kTarget)) subject += " through " + memberText(target, "element");
  if (!isAxis(axes, ScanAxisKind::kThickness)) subject += ", " + memberText(target, "thickness") + " mg/cm^2";
  return subject;
}

// Whether the text is a number and nothing else.
bool isNumber(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The axes, statuses and warnings of scan.csv into the data; the error, or empty.
std::string addTable(const std::string& text, ScanPlotData& data) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = csvFields(line);
  const auto columnOf = [&header](const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const size_t status = columnOf("status"), warnings = columnOf("warnings"), equilibrium = columnOf("equilibrium_ug_cm2");
  const size_t bandLowest = columnOf("empirical_qmean_lowest");
  if (header.empty() || header.front() != "point" || status == header.size() || equilibrium == header.size()) {
    return "scan.csv has not the columns of a scan (point, the axes, status, …)";
  }
  for (size_t column = 1; column < status; ++column) {
    const std::optional<ScanAxisKind> kind = axisOfColumn(header[column]);
    if (!kind) return "scan.csv: the column " + header[column] + " is no axis of a scan";
    data.axes.push_back({*kind, {}, {}});
  }
  for (int32_t number = 2; std::getline(lines, line); ++number) {
    const std::vector<std::string> fields = csvFields(line);
    if (fields.size() != header.size()) {
      return "scan.csv line " + std::to_string(number) + " has " + std::to_string(fields.size()) + " fields, the header " +
             std::to_string(header.size());
    }
    for (size_t a = 0; a < data.axes.size(); ++a) {
      // The values of a numeric axis enter the scripts as numbers: nothing else is taken.
      if (data.axes[a].kind != ScanAxisKind::kTarget && !isNumber(fields[a + 1])) {
        return "scan.csv line " + std::to_string(number) + ", column " + header[a + 1] + ": '" + fields[a + 1] +
               "' is not a number";
      }
      std::vector<std::string>& values = data.axes[a].values;
      if (std::find(values.begin(), values.end(), fields[a + 1]) == values.end()) values.push_back(fields[a + 1]);
    }
    ++data.points;
    const bool ok = fields[status] == "ok";
    data.failed += ok ? 0 : 1;
    data.completed = data.completed || ok;
    data.equilibrium = data.equilibrium || (ok && !fields[equilibrium].empty());
    data.outsideRange += ok && warnings < header.size() && !fields[warnings].empty() ? 1 : 0;
    data.empiricalBand = data.empiricalBand || (ok && bandLowest < header.size() && !fields[bandLowest].empty());
  }
  return data.points == 0 ? "scan.csv has no point" : "";
}

// The charge of --best and the subject from scan.json; the error, or empty.
std::string addScanJson(const std::string& text, ScanPlotData& data) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("points")) return "scan.json is not a scan's";
  const json best = root.value("best_charge", json());
  if (best.is_number_integer()) data.best = best.get<int32_t>();
  for (const json& point : root["points"].is_array() ? root["points"] : json::array()) {
    if (point.is_object() && point.contains("inputs") && point["inputs"].is_object()) {
      data.subject = scanSubject(point["inputs"], data.axes);
      return "";
    }
  }
  data.subject = "korvel scan";  // no point resolved its case
  return "";
}

// Whether an axis of positive values spans more than a factor 20: drawn on a logarithmic axis.
bool spansDecades(const ScanAxis& axis) {
  double lowest = 0.0, highest = 0.0;
  for (const std::string& value : axis.values) {
    const double v = std::stod(value);
    lowest = lowest == 0.0 ? v : std::min(lowest, v);
    highest = std::max(highest, v);
  }
  return lowest > 0.0 && highest / lowest > 20.0;
}

// The condition that picks the rows of one value of the curves' axis.
std::string rowsOf(const ScanAxis& curves, const std::string& value) {
  const std::string name = gnuplotString(axisColumn(curves.kind));
  return curves.kind == ScanAxisKind::kTarget ? "strcol(" + name + ") eq " + gnuplotString(value)
                                               : "column(" + name + ") == " + value;
}

// The quantity of a completed point, undefined (a gap in the curve) for a failed one.
std::string valueOrGap(const char* column) {
  return "(strcol('status') eq 'ok' ? column(" + gnuplotString(column) + ") : NaN)";
}

// The quantity of a completed point with warnings, undefined for every other point.
std::string flaggedValue(const char* column) {
  return "(strcol('status') eq 'ok' && strlen(strcol('warnings')) > 0 ? column(" + gnuplotString(column) +
         ") : NaN)";
}

// Red lines under the picture: how many points failed (gaps) and lie outside the model's range
// (ringed); nothing when neither.
std::string scanNote(const ScanPlotData& data) {
  std::vector<NoteLine> lines;
  if (data.failed > 0) {
    lines.push_back({std::to_string(data.failed) + " of " + std::to_string(data.points) +
                         " points failed: gaps in the curves (their status and message are in scan.csv)",
                     kWarningColour});
  }
  if (data.outsideRange > 0) {
    lines.push_back({std::to_string(data.outsideRange) + " of " + std::to_string(data.points) +
                         " points lie outside the model's range: ringed (their warnings are in scan.csv)",
                     kWarningColour});
  }
  return bottomNote(lines);
}

// The ring around the points outside the model's range, named in the key.
std::string ringClause(const std::string& source, const std::string& x, const char* column) {
  return source + " using " + x + ":" + flaggedValue(column) + " with points pt 6 ps 2.5 lw 2 lc rgb '" +
         kWarningColour + "' title 'outside the model''s range'";
}

// The empirical band of each curve's completed points behind it in the curve's colour, shaded
// between two dashed lines (which show a band of one formula too): the data blocks $band0 … and
// the plot clauses that draw them, with one key entry.
struct Bands {
  std::string blocks;
  std::string clauses;
};

Bands empiricalBands(const std::string& xColumn, const ScanAxis* curves, size_t count) {
  const std::string completed = "strcol('status') eq 'ok' && strlen(strcol('empirical_qmean_lowest')) > 0";
  Bands bands;
  for (size_t i = 0; i < count; ++i) {
    const std::string block = "$band" + std::to_string(i);
    bands.blocks += block + " << EOD\nEOD\nset table " + block + " append\nplot 'scan.csv' using " + xColumn + ":(" +
                    completed + " ? column('empirical_qmean_lowest') : NaN):(" + completed +
                    " ? column('empirical_qmean_highest') : NaN) with table" +
                    (curves != nullptr ? " if (" + rowsOf(*curves, curves->values[i]) + ")" : "") + "\n";
    const std::string colour = std::string("lc rgb '") + curveColour(i) + "'";
    bands.clauses += block + " using 1:2:3 with filledcurves fs transparent solid 0.2 noborder " + colour +
                     " notitle, \\\n     " + block + " using 1:2 with lines dt 4 lw 1 " + colour + " notitle, \\\n     " +
                     block + " using 1:3 with lines dt 4 lw 1 " + colour + " notitle, \\\n     ";
  }
  bands.clauses += "keyentry with lines dt 4 lw 1 lc rgb '#606060' title 'empirical equilibrium band', \\\n     ";
  return bands;
}

PictureScript picture(const Quantity& quantity, const ScanPlotData& data, const ScanAxis* x, const ScanAxis* curves,
                      PictureFormat format, PictureSize size) {
  std::string text = scriptHeader(quantity.name, std::string("A picture of a korvel scan: ") + quantity.label +
                                                     ", from scan.csv.",
                                  data.subject + ": " + quantity.label, format, size) +
                     scanNote(data) + "set datafile columnheaders\nset ylabel " + gnuplotString(quantity.label) + "\n";
  text += "set xlabel " + gnuplotString(x != nullptr ? axisLabel(x->kind) : "target") + "\n";
  const std::string ring = data.outsideRange > 0 ? ", \\\n     " : "";
  if (x == nullptr) {
    // A target axis alone is drawn point by point with the symbols as tick labels.
    if (quantity.logarithmic) text += "set logscale y\nset format y '%g'\n";
    return {quantity.name, text + "plot 'scan.csv' using 0:" + valueOrGap(quantity.column) +
                               ":xtic(strcol('target')) with linespoints " + curveStyle(0) + " pt 7 notitle" +
                               (data.outsideRange > 0 ? ring + ringClause("'scan.csv'", "0", quantity.column) : "") +
                               "\n"};
  }
  const std::string xColumn = gnuplotString(axisColumn(x->kind));
  // Each curve's rows go to a data block first, so that its points join across the other
  // curves' rows; a failed point stays in its block as an undefined value, a gap.
  const size_t count = curves != nullptr ? curves->values.size() : 1;
  for (size_t i = 0; i < count; ++i) {
    // An empty block first: a curve without any point keeps it (its key entry stays).
    const std::string block = "$curve" + std::to_string(i);
    text += block + " << EOD\nEOD\nset table " + block + " append\nplot 'scan.csv' using " + xColumn + ":" +
            valueOrGap(quantity.column) + " with table" +
            (curves != nullptr ? " if (" + rowsOf(*curves, curves->values[i]) + ")" : "") + "\n";
  }
  if (data.outsideRange > 0) {
    text += "set table $ring\nplot 'scan.csv' using " + xColumn + ":" + flaggedValue(quantity.column) +
            " with table\n";
  }
  const Bands bands = quantity.empiricalBand && data.empiricalBand ? empiricalBands(xColumn, curves, count) : Bands{};
  text += bands.blocks;
  text += "unset table\nset datafile separator whitespace\nset datafile nocolumnheaders\n";
  if (quantity.logarithmic) text += "set logscale y\nset format y '%g'\n";
  if (spansDecades(*x)) text += "set logscale x\nset format x '%g'\n";
  text += "set autoscale xfix\nplot " + bands.clauses;
  for (size_t i = 0; i < count; ++i) {
    text += std::string(i == 0 ? "" : ", \\\n     ") + "$curve" + std::to_string(i) + " using 1:2 with linespoints " +
            curveStyle(i) + " pt 7 " +
            (curves != nullptr ? "title " + gnuplotString(curveTitle(curves->kind, curves->values[i])) : "notitle");
  }
  if (data.outsideRange > 0) {
    text += ring + "$ring using 1:2 with points pt 6 ps 2.5 lw 2 lc rgb '" + kWarningColour +
            "' title 'outside the model''s range'";
  }
  return {quantity.name, text + "\n"};
}

}  // namespace

ScanPlotDataReading readScanPlotData(const std::filesystem::path& folder) {
  const std::optional<std::string> table = fileText(folder / "scan.csv");
  const std::optional<std::string> scan = fileText(folder / "scan.json");
  if (!table || !scan) return {std::nullopt, "cannot read " + (folder / (table ? "scan.json" : "scan.csv")).string()};
  ScanPlotData data;
  std::string error = addTable(*table, data);
  if (error.empty()) error = addScanJson(*scan, data);
  if (!error.empty()) return {std::nullopt, error};
  return {data, ""};
}

std::vector<PictureScript> scanScripts(const ScanPlotData& data, PictureFormat defaultFormat, PictureSize size) {
  // The first axis that is not the targets goes along x, the next other axis gives the curves.
  const auto numeric = std::find_if(data.axes.begin(), data.axes.end(),
                                    [](const ScanAxis& axis) { return axis.kind != ScanAxisKind::kTarget; });
  const ScanAxis* x = numeric != data.axes.end() ? &*numeric : nullptr;
  const ScanAxis* curves = nullptr;
  for (const ScanAxis& axis : data.axes) {
    if (&axis != x && x != nullptr && curves == nullptr) curves = &axis;
  }
  std::vector<Quantity> quantities;
  if (data.completed) quantities.push_back({kScanPictureNames[0], "qmean_out", "mean charge after the target", false, true});
  if (data.equilibrium) {
    quantities.push_back({kScanPictureNames[1], "equilibrium_ug_cm2", "equilibrium thickness (µg/cm^2)", true});
  }
  if (data.best && data.completed) {
    quantities.push_back(
        {kScanPictureNames[2], "best_fraction", "largest fraction of charge " + std::to_string(*data.best) + "+ (%)", false});
  }
  std::vector<PictureScript> scripts;
  for (const Quantity& quantity : quantities) {
    scripts.push_back(picture(quantity, data, x, curves, defaultFormat, size));
  }
  return scripts;
}

PlotOutcome drawScanPlots(const std::filesystem::path& folder, const PlotRequest& request, const std::string& searchPath) {
  const ScanPlotDataReading reading = readScanPlotData(folder);
  if (!reading.data) return {PlotStatus::TablesUnreadable, reading.error};
  const PictureFormat defaultFormat = request.formats.empty() ? PictureFormat::Png : request.formats.front();
  return drawScripts(folder, scanScripts(*reading.data, defaultFormat, request.size), request, searchPath);
}

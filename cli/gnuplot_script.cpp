#include "cli/gnuplot_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// The order in which scriptHeader writes the terminal lines and pictureFormat searches. A further
// format also needs its case in formatName and terminal, and its name in the check that
// scriptHeader writes out.
constexpr std::array<PictureFormat, 3> kFormats = {PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf};

// Ten colours that stay apart side by side (the category-10 palette); curves after the tenth
// repeat them with dashes.
constexpr std::array<const char*, 10> kPalette = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                                  "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr const char* kBlackDashed = "lc rgb 'black' dt 2 lw 1.5";
constexpr float kLabelledPeak = 5.0f;  // percent: the curves whose maximum gets the charge as a label
constexpr const char* kEmpiricalGreyRgb = "#606060";
constexpr const char* kEmpiricalGrey = "lc rgb '#606060'";
constexpr const char* kThickness = "thickness_ug_cm2";
constexpr const char* kThicknessLabel = "set xlabel 'target thickness (µg/cm^2)'\n";

// What every script of one run is written from.
struct Drawing {
  // A reference, so a Drawing must not outlive the data it was made from; pictureScripts keeps one
  // just for the length of its call.
  const PlotData& data;
  PictureFormat defaultFormat;
  PictureSize size;
};

// Fixed-point text: the shortest that reads back as the same float, or with `decimals` digits
// after the point.
std::string fixedText(float value, std::optional<int32_t> decimals = std::nullopt) {
  // std::to_chars ignores the locale, so the decimal point cannot become a comma that gnuplot
  // would misread. The largest float has 39 digits before the point and the smallest about 45
  // after it, which leaves room for the decimals that threeDigits asks for.
  std::array<char, 128> buffer{};
  char* const first = buffer.data();
  char* const last = first + buffer.size();
  const auto written = decimals ? std::to_chars(first, last, value, std::chars_format::fixed, *decimals)
                                : std::to_chars(first, last, value, std::chars_format::fixed);
  // to_chars writes no terminating null; the length comes from the end pointer.
  return std::string(first, written.ptr);
}

// At least three significant digits and no exponent, for a thickness in a label.
std::string threeDigits(float value) {
  // The power of ten of the first digit sets the decimals: 0.0456 has magnitude -2 and gets four
  // ("0.0456"), 5.678 has 0 and gets two ("5.68"), 1234 has 3 and gets none. Zero and negative
  // values take magnitude 0, because their logarithm is not a finite number.
  const int32_t magnitude = value > 0.0f ? static_cast<int32_t>(std::floor(std::log10(value))) : 0;
  return fixedText(value, std::max(0, 2 - magnitude));
}

// The ion in enhanced text: "Ar^{18+}", "Ar^{0}", "Ar^{1-}".
std::string ionLabel(const std::string& symbol, float charge) {
  // The sign trails the number, hence the absolute value below. Just the symbol is escaped: the
  // caret and braces must remain markup.
  const char* sign = charge > 0.0f ? "+" : (charge < 0.0f ? "-" : "");
  return literalText(symbol) + "^{" + fixedText(std::fabs(charge)) + sign + "}";
}

// "Ar^{10+} at 10 MeV/u through C, 3 mg/cm^2".
std::string runSubject(const PlotData& data) {
  return ionLabel(data.projectile, data.incidentCharge) + " at " + fixedText(data.energy) + " MeV/u through " +
         literalText(data.target) + ", " + fixedText(data.targetThickness) + " mg/cm^2";
}

// A PDF page of 7 inches for 1000 pixels, in tenths: its text looks as in the PNG picture.
std::string inches(int32_t pixels) {
  // Integer arithmetic, rounded down to a tenth: 1000 pixels give 70 and "7.0in", 700 give 49 and
  // "4.9in".
  const int32_t tenths = pixels * 7 / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "in";
}

// The arguments of gnuplot's "set terminal". The enhanced option is what makes labels such as
// "1s^{2}" show superscripts.
std::string terminal(PictureFormat format, PictureSize size) {
  const std::string pixels = std::to_string(size.width) + "," + std::to_string(size.height);
  switch (format) {
    case PictureFormat::Png:
      return "pngcairo size " + pixels + " enhanced font 'Sans,12'";
    case PictureFormat::Svg:
      return "svg size " + pixels + " enhanced font 'Sans,12' background '#ffffff'";
    case PictureFormat::Pdf:
      break;
  }
  return "pdfcairo size " + inches(size.width) + "," + inches(size.height) + " enhanced font 'Sans,12'";
}

// The grey vertical lines where the layers of a stack meet, drawn under the curves.
std::string layerBoundaryLines(const PlotData& data) {
  std::string text;
  for (const float boundary : data.layerBoundaries) {
    const std::string x = fixedText(boundary);
    text += "set arrow from " + x + ", graph 0 to " + x + ", graph 1 nohead back lc rgb '#808080' lw 1.5\n";
  }
  return text;
}

// The header of one run's picture, with the boundaries of a stack's layers. Under it: `notes`,
// and in red, when the run has warnings, a line saying that the results lie outside the model's
// range and one per warning headline.
std::string preamble(const Drawing& drawing, const std::string& name, const std::string& what,
                     const std::string& table, std::vector<NoteLine> notes = {}) {
  if (!drawing.data.warnings.empty()) {
    notes.push_back({"Outside the model's range (summary.json has the warnings in full):", kWarningColour});
    for (const std::string& headline : drawing.data.warnings) notes.push_back({"  " + headline, kWarningColour});
  }
  return scriptHeader(name, "A picture of a korvel run: " + what + " against target thickness, from " + table + ".",
                      runSubject(drawing.data) + ": " + what, drawing.defaultFormat, drawing.size) +
         layerBoundaryLines(drawing.data) + bottomNote(notes);
}

// Logarithmic, from the first output thickness to the target thickness.
std::string logThicknessAxis(const PlotData& data) {
  // A logarithmic axis cannot begin at 0, so firstThickness must be positive; addFractions takes
  // it from the first row above zero. The target thickness is in mg/cm^2 and the axis in µg/cm^2,
  // so 3 becomes 3000.
  return std::string(kThicknessLabel) +
         "set logscale x\n"
         "set format x '%g'\n"
         "set xrange [" + fixedText(data.firstThickness) + ":" + fixedText(data.targetThickness * 1000.0f) + "]\n";
}

// One curve of column `column` of `table` against thickness.
std::string series(const std::string& table, const std::string& column, const std::string& style,
                   const std::string& title) {
  // Quoted names after "using" make gnuplot find the columns by the table's header line, so their
  // position in the file does not matter.
  return gnuplotString(table) + " using " + gnuplotString(kThickness) + ":" + gnuplotString(column) +
         " with lines " + style + " title " + gnuplotString(title);
}

std::string colour(size_t curve) { return "lc rgb '" + std::string(kPalette[curve % kPalette.size()]) + "'"; }


// The dashed vertical line at the equilibrium thickness, drawn under the curves.
std::string equilibriumLine(float thickness) {
  // x is in axis units while y runs from graph 0 to graph 1, the bottom and top of the frame, so
  // the line spans the full height whatever the y range turns out to be.
  const std::string x = fixedText(thickness);
  return "set arrow from " + x + ", graph 0 to " + x + ", graph 1 nohead back " + kBlackDashed + "\n";
}

// The key entry that names the equilibrium line.
std::string equilibriumKeyEntry(float thickness) {
  // An arrow gets no key entry of its own; this plot clause adds one without drawing a curve.
  return std::string("keyentry with lines ") + kBlackDashed + " title " +
         gnuplotString("equilibrium, " + threeDigits(thickness) + " µg/cm^2");
}

// Clauses are parted by a comma and a backslash at the line end, which keeps them one gnuplot
// command. At least one clause is needed; readPlotData refuses a folder without a charge state or
// configuration to draw.
std::string plotCommand(const std::vector<std::string>& clauses) {
  std::string text = "plot ";
  for (size_t i = 0; i < clauses.size(); ++i) text += (i == 0 ? "" : ", \\\n     ") + clauses[i];
  return text + "\n";
}

// With more curves than colours, the charge of a curve in its colour just above its maximum, so
// that curves of one colour are told apart: the largest maxima first, each above kLabelledPeak
// and clear of the labels placed before it (a tenth of a decade and 3 % apart).
std::string peakLabels(const PlotData& data) {
  std::vector<size_t> order(data.chargeStates.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&data](size_t a, size_t b) { return data.chargePeaks[a].value > data.chargePeaks[b].value; });
  std::vector<CurvePeak> placed;
  std::string text;
  for (const size_t i : order) {
    const CurvePeak& peak = data.chargePeaks[i];
    const bool crowded = std::any_of(placed.begin(), placed.end(), [&peak](const CurvePeak& other) {
      return std::fabs(std::log10(peak.thickness / other.thickness)) < 0.1f && std::fabs(peak.value - other.value) < 3.0f;
    });
    if (!(peak.value > kLabelledPeak) || crowded) continue;
    placed.push_back(peak);
    text += "set label " + gnuplotString(ionLabel(data.projectile, static_cast<float>(data.chargeStates[i]))) +
            " at " + fixedText(peak.thickness) + ", " + fixedText(peak.value) + " center offset 0, 0.8 front textcolor rgb '" +
            kPalette[i % kPalette.size()] + "' font ',9'\n";
  }
  return text;
}

PictureScript fractionsScript(const Drawing& drawing) {
  const PlotData& data = drawing.data;
  std::string text = preamble(drawing, "fractions", "charge-state fractions after the target", "fractions.csv") +
                     logThicknessAxis(data) + "set ylabel 'fraction (%)'\nset yrange [0:*]\n";
  std::vector<std::string> clauses;
  for (size_t i = 0; i < data.chargeStates.size(); ++i) {
    const int32_t charge = data.chargeStates[i];
    clauses.push_back(series("fractions.csv", "q" + std::to_string(charge), curveStyle(i),
                             ionLabel(data.projectile, static_cast<float>(charge))));
  }
  if (data.chargeStates.size() > kPalette.size()) text += peakLabels(data);
  if (data.equilibriumThickness) {
    text += equilibriumLine(*data.equilibriumThickness);
    clauses.push_back(equilibriumKeyEntry(*data.equilibriumThickness));
  }
  return {"fractions", text + plotCommand(clauses)};
}

// The empirical equilibrium mean charges: the band they span shaded behind the curves between two
// grey dashed lines (which keep it in the y range), named in the key; each formula's value in a
// note under the picture.
std::string empiricalBand(const std::vector<EmpiricalLine>& formulas, std::vector<std::string>& clauses) {
  if (formulas.empty()) return "";
  const auto [lowest, highest] = std::minmax_element(formulas.begin(), formulas.end(), [](const auto& a, const auto& b) {
    return a.meanCharge < b.meanCharge;
  });
  const std::string low = fixedText(lowest->meanCharge), high = fixedText(highest->meanCharge);
  clauses.push_back(low + " with lines " + kEmpiricalGrey + " dt 4 lw 1.5 title " +
                    gnuplotString("empirical equilibrium, " + fixedText(lowest->meanCharge, 2) + " to " +
                                  fixedText(highest->meanCharge, 2)));
  clauses.push_back(high + " with lines " + kEmpiricalGrey + " dt 4 lw 1.5 notitle");
  return "set object 1 rect from graph 0, first " + low + " to graph 1, first " + high +
         " behind fc rgb '#606060' fs transparent solid 0.15 noborder\n";
}

// "empirical equilibrium mean charges: Schiwietz-Grande 2001, solids 34.36; …".
std::vector<NoteLine> empiricalNote(const std::vector<EmpiricalLine>& formulas) {
  if (formulas.empty()) return {};
  std::string text = "empirical equilibrium mean charges:";
  for (size_t i = 0; i < formulas.size(); ++i) {
    text += (i == 0 ? " " : "; ") + formulas[i].name + " " + fixedText(formulas[i].meanCharge, 2);
  }
  return {{text, kEmpiricalGreyRgb}};
}

PictureScript meanChargeScript(const Drawing& drawing) {
  const PlotData& data = drawing.data;
  std::string text = preamble(drawing, "mean_charge", "mean charge", "fractions.csv", empiricalNote(data.empirical)) +
                     logThicknessAxis(data) +
                     "set ylabel 'mean charge'\n";
  std::vector<std::string> clauses = {
      "'fractions.csv' using 'thickness_ug_cm2':(column('qmean_out') - column('width')):(column('qmean_out') + "
      "column('width')) with filledcurves fs transparent solid 0.25 noborder " + colour(0) + " title 'Qm out ± width'",
      series("fractions.csv", "qmean_out", colour(0) + " lw 2", "Qm out, after the target"),
      series("fractions.csv", "qmean_in", colour(3) + " dt 2 lw 2", "Qm in, inside the target")};
  if (data.equilibriumThickness) {
    text += equilibriumLine(*data.equilibriumThickness);
    clauses.push_back(fixedText(data.exitQmean) + " with lines lc rgb 'black' dt 3 lw 1.5 title " +
                      gnuplotString("equilibrium Qm out = " + fixedText(data.exitQmean, 2)));
    clauses.push_back(equilibriumKeyEntry(*data.equilibriumThickness));
  }
  text += empiricalBand(data.empirical, clauses);
  return {"mean_charge", text + plotCommand(clauses)};
}

// A linear axis from 0, unlike the other pictures, and no key for the single curve. It needs the
// column energy_MeV_u, which addFractions checks for when stopping is on.
PictureScript energyScript(const Drawing& drawing) {
  const std::string text = preamble(drawing, "energy", "energy", "fractions.csv") + kThicknessLabel +
                           "set xrange [0:" + fixedText(drawing.data.targetThickness * 1000.0f) + "]\n"
                           "set ylabel 'energy (MeV/u)'\n"
                           "unset key\n";
  return {"energy", text + plotCommand({series("fractions.csv", "energy_MeV_u", colour(0) + " lw 2", "energy")})};
}

// The legend text of a configuration column: the table's ASCII names with the squared 1s as a
// superscript ("1s2_2s" is 1s²2s), any other name as literal text.
std::string configurationTitle(const std::string& column) {
  if (column == "1s2") return "1s^{2}";
  if (column == "1s2_2s") return "1s^{2}2s";
  if (column == "1s2_2p") return "1s^{2}2p";
  // Without the escape an underscore would start a subscript.
  return literalText(column);
}

// The configurations in palette colours, their sum (the table's last column) in black.
PictureScript configurationsScript(const Drawing& drawing) {
  const std::vector<std::string>& columns = drawing.data.configurations;
  const std::string text = preamble(drawing, "configurations",
                                    "K and L shells after the target (n = 1, 2 electrons; n = 3 not counted)",
                                    "configurations.csv") +
                           logThicknessAxis(drawing.data) + "set ylabel 'fraction (%)'\nset yrange [0:*]\n";
  std::vector<std::string> clauses;
  for (size_t i = 0; i < columns.size(); ++i) {
    const bool sum = i + 1 == columns.size();
    clauses.push_back(series("configurations.csv", columns[i], sum ? kBlackDashed : curveStyle(i),
                             configurationTitle(columns[i])));
  }
  return {"configurations", text + plotCommand(clauses)};
}

}  // namespace

const char* formatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return "png";
    case PictureFormat::Svg:
      return "svg";
    case PictureFormat::Pdf:
      break;
  }
  return "pdf";
}

// Compares with formatName, so reading and writing a name cannot drift apart. The match is exact:
// "PNG" gives none.
std::optional<PictureFormat> pictureFormat(std::string_view name) {
  for (const PictureFormat format : kFormats) {
    if (name == formatName(format)) return format;
  }
  return std::nullopt;
}

// The format is just the fallback written into the scripts; each one carries the terminals of all
// three.
std::vector<PictureScript> pictureScripts(const PlotData& data, PictureFormat defaultFormat, PictureSize size) {
  const Drawing drawing{data, defaultFormat, size};
  std::vector<PictureScript> scripts = {fractionsScript(drawing), meanChargeScript(drawing)};
  if (data.stopping) scripts.push_back(energyScript(drawing));
  scripts.push_back(configurationsScript(drawing));
  return scripts;
}

std::string gnuplotString(std::string_view text) {
  std::string literal = "'";
  // A quote is doubled, so it's becomes 'it''s'. The cast to unsigned matters for UTF-8: where
  // char is signed, the bytes of "µ" are negative and would be blanked as control characters.
  for (const char c : text) {
    if (c == '\'') {
      literal += "''";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      literal += ' ';
    } else {
      literal += c;
    }
  }
  return literal + "'";
}

// Apply this before gnuplotString: single quotes leave the backslashes alone, so they reach the
// enhanced text reader. "a_b" becomes "a\_b".
std::string literalText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (std::string_view("\\^_@&~{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string scriptHeader(const std::string& name, const std::string& description, const std::string& title,
                         PictureFormat defaultFormat, PictureSize size) {
  const std::string defaultName = formatName(defaultFormat);
  std::string text = "# " + description + "\n" + "# Redraw in this folder: gnuplot " + name + ".gp (" + defaultName +
                     "), or gnuplot -e \"format='svg'\" " + name + ".gp (png, svg or pdf).\n" +
                     "if (!exists(\"format\")) format = '" + defaultName + "'\n" +
                     "if (format ne 'png' && format ne 'svg' && format ne 'pdf') "
                     "{ exit error 'format: png, svg or pdf' }\n";
  for (const PictureFormat format : kFormats) {
    text += "if (format eq '" + std::string(formatName(format)) + "') { set terminal " + terminal(format, size) +
            " }\n";
  }
  text += "if (!exists(\"outfile\")) outfile = '" + name + ".'.format\n"
          "set output outfile\n"
          "set encoding utf8\n"
          "set datafile separator comma\n"
          "set grid xtics mxtics ytics lt 1 lc rgb '#d0d0d0' lw 1, lt 1 lc rgb '#ececec' lw 1\n"
          "set key outside right top vertical Left reverse samplen 2\n"
          "set title " + gnuplotString(title) + "\n";
  return text;
}

std::string bottomNote(const std::vector<NoteLine>& lines) {
  if (lines.empty()) return "";
  std::string text = "set bmargin " + std::to_string(lines.size() + 4) + "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    text += "set label " + gnuplotString(literalText(lines[i].text)) + " at character 1, character " +
            std::to_string(lines.size() - i) + " left front textcolor rgb '" + lines[i].colour + "' font ',10'\n";
  }
  return text;
}

const char* curveColour(size_t curve) { return kPalette[curve % kPalette.size()]; }

// Curves 0 to 9 get dash type 1, which is solid; curve 10 takes the first colour again with type
// 2, curve 23 the fourth with type 3.
std::string curveStyle(size_t curve) {
  return "lc rgb '" + std::string(kPalette[curve % kPalette.size()]) + "' dt " +
         std::to_string(1 + curve / kPalette.size()) + " lw 2";
}

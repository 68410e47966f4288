#include "cli/scan_plots.h"

#include <algorithm>

namespace {

// The quantity of one picture: its scan.csv column, its axis label and its file name.
struct Quantity {
  const char* name;
  const char* column;
  std::string label;
  bool logarithmic;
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

PictureScript picture(const Quantity& quantity, const ScanAxis* x, const ScanAxis* curves, PictureFormat format,
                      PictureSize size, const std::string& subject) {
  std::string text = scriptHeader(quantity.name, std::string("A picture of a korvel scan: ") + quantity.label +
                                                     ", from scan.csv.",
                                  subject + quantity.label, format, size) +
                     "set datafile columnheaders\n"
                     "set ylabel " + gnuplotString(quantity.label) + "\n";
  text += "set xlabel " + gnuplotString(x != nullptr ? axisLabel(x->kind) : "target") + "\n";
  if (x == nullptr) {
    // A target axis alone is drawn point by point with the symbols as tick labels.
    if (quantity.logarithmic) text += "set logscale y\nset format y '%g'\n";
    return {quantity.name, text + "plot 'scan.csv' using 0:" + gnuplotString(quantity.column) +
                               ":xtic(strcol('target')) with linespoints " + curveStyle(0) + " pt 7 notitle\n"};
  }
  const std::string using_ = " using " + gnuplotString(axisColumn(x->kind)) + ":" + gnuplotString(quantity.column);
  // Each curve's rows go to a data block first, so that its points join across the other
  // curves' rows and across failed points.
  const size_t count = curves != nullptr ? curves->values.size() : 1;
  for (size_t i = 0; i < count; ++i) {
    // An empty block first: a curve without any point keeps it (its key entry stays).
    const std::string block = "$curve" + std::to_string(i);
    text += block + " << EOD\nEOD\nset table " + block + " append\nplot 'scan.csv'" + using_ + " with table" +
            (curves != nullptr ? " if (" + rowsOf(*curves, curves->values[i]) + ")" : "") + "\n";
  }
  text += "unset table\nset datafile separator whitespace\nset datafile nocolumnheaders\n";
  if (quantity.logarithmic) text += "set logscale y\nset format y '%g'\n";
  if (spansDecades(*x)) text += "set logscale x\nset format x '%g'\n";
  text += "set autoscale xfix\nplot ";
  for (size_t i = 0; i < count; ++i) {
    text += std::string(i == 0 ? "" : ", \\\n     ") + "$curve" + std::to_string(i) + " using 1:2 with linespoints " +
            curveStyle(i) + " pt 7 " +
            (curves != nullptr ? "title " + gnuplotString(curveTitle(curves->kind, curves->values[i])) : "notitle");
  }
  return {quantity.name, text + "\n"};
}

}  // namespace

std::vector<PictureScript> scanScripts(const std::vector<ScanAxis>& axes, const ScanPictures& pictures,
                                       PictureFormat defaultFormat, PictureSize size) {
  // The first axis that is not the targets goes along x, the next other axis gives the curves.
  const auto numeric = std::find_if(axes.begin(), axes.end(),
                                    [](const ScanAxis& axis) { return axis.kind != ScanAxisKind::kTarget; });
  const ScanAxis* x = numeric != axes.end() ? &*numeric : nullptr;
  const ScanAxis* curves = nullptr;
  for (const ScanAxis& axis : axes) {
    if (&axis != x && x != nullptr && curves == nullptr) curves = &axis;
  }
  std::vector<Quantity> quantities;
  if (pictures.meanCharge) quantities.push_back({kScanPictureNames[0], "qmean_out", "mean charge after the target", false});
  if (pictures.equilibrium) {
    quantities.push_back({kScanPictureNames[1], "equilibrium_ug_cm2", "equilibrium thickness (µg/cm^2)", true});
  }
  if (pictures.best) {
    quantities.push_back(
        {kScanPictureNames[2], "best_fraction", "largest fraction of charge " + std::to_string(*pictures.best) + "+ (%)", false});
  }
  std::vector<PictureScript> scripts;
  for (const Quantity& quantity : quantities) {
    scripts.push_back(picture(quantity, x, curves, defaultFormat, size, pictures.subject));
  }
  return scripts;
}

PlotOutcome drawScanPlots(const std::filesystem::path& folder, const std::vector<ScanAxis>& axes,
                          const ScanPictures& pictures, const PlotRequest& request, const std::string& searchPath) {
  const PictureFormat defaultFormat = request.formats.empty() ? PictureFormat::Png : request.formats.front();
  return drawScripts(folder, scanScripts(axes, pictures, defaultFormat, request.size), request, searchPath);
}

#pragma once
// The pictures of a scan, from its scan.csv and scan.json alone (so that a merged scan, which has
// no point folders, draws them too): the mean charge after the target, the equilibrium thickness
// and, with --best, the largest fraction of that charge state, each against the first numeric
// axis, one curve per value of the next axis, the mean charge with the empirical band of each
// curve's points shaded behind it. The titles name the parameters that the axes leave fixed; a
// failed point is a gap in its curve, a point outside the model's range is ringed, and a note
// under the picture counts both.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/plots.h"
#include "case/scan_axes.h"

// What the scan's pictures are drawn from.
struct ScanPlotData {
  std::vector<ScanAxis> axes;   // from scan.csv's columns, values in the order of the points
  std::string subject;          // enhanced text: the projectile and the fixed parameters, "Ar^{10+}, 0.2 mg/cm^2"
  std::optional<int32_t> best;  // the charge of --best
  bool completed = false;       // some point completed
  bool equilibrium = false;     // some point reached equilibrium
  size_t points = 0;
  size_t failed = 0;            // points whose status is not ok
  size_t outsideRange = 0;      // completed points with warnings
  bool empiricalBand = false;   // some completed point has the empirical band
};

struct ScanPlotDataReading {
  std::optional<ScanPlotData> data;
  std::string error;  // the file and what is wrong with it
};

// Reads scan.csv and scan.json of a scan's folder.
ScanPlotDataReading readScanPlotData(const std::filesystem::path& folder);

// The names of the scan's pictures (their scripts add .gp, the pictures the format's extension).
inline constexpr const char* kScanPictureNames[] = {"scan_qmean", "scan_equilibrium", "scan_best"};

// The scripts of the scan's pictures: scan_qmean, scan_equilibrium, scan_best.
std::vector<PictureScript> scanScripts(const ScanPlotData& data, PictureFormat defaultFormat, PictureSize size);

// Reads the scan's folder, writes the scripts into it and draws them.
PlotOutcome drawScanPlots(const std::filesystem::path& folder, const PlotRequest& request, const std::string& searchPath);

#pragma once
// The pictures of a scan, from its scan.csv: the mean charge after the target, the equilibrium
// thickness and, with --best, the largest fraction of that charge state, each against the first
// numeric axis, one curve per value of the next axis.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/plots.h"
#include "case/scan_axes.h"

// Which pictures a scan has data for, and the start of their titles (enhanced text, "Kr: ").
struct ScanPictures {
  std::string subject;
  bool meanCharge = false;   // some point completed
  bool equilibrium = false;  // some point reached equilibrium
  std::optional<int32_t> best;  // the charge of --best, when some point completed
};

// The scripts of the scan's pictures: scan_qmean, scan_equilibrium, scan_best.
std::vector<PictureScript> scanScripts(const std::vector<ScanAxis>& axes, const ScanPictures& pictures,
                                       PictureFormat defaultFormat, PictureSize size);

// Writes the scripts into the scan's folder and draws them.
PlotOutcome drawScanPlots(const std::filesystem::path& folder, const std::vector<ScanAxis>& axes,
                          const ScanPictures& pictures, const PlotRequest& request, const std::string& searchPath);

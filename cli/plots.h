#pragma once
// The pictures of an output folder: the gnuplot script of each picture is written next to the
// tables, then gnuplot, found on the search path and run without a shell, draws every script
// in every requested format.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/gnuplot_script.h"

struct PlotRequest {
  std::vector<PictureFormat> formats = {PictureFormat::Png};  // the first is the scripts' default
  PictureSize size;
  std::chrono::milliseconds timeLimit{60000};  // of each gnuplot run
};

enum class PlotStatus {
  Drawn,
  TablesUnreadable,   // summary.json, fractions.csv or configurations.csv is missing or malformed
  ScriptsUnwritable,  // a script could not be written into the folder
  GnuplotMissing,     // the scripts are written; gnuplot is not on the search path
  GnuplotFailed,      // gnuplot reported an error, was killed or did not end in time
};

struct PlotOutcome {
  PlotStatus status;
  std::string message;  // the pictures drawn, or what went wrong and what to do about it
};

// Draws the pictures of `folder`, looking for gnuplot in `searchPath` (a PATH value).
PlotOutcome drawPlots(const std::filesystem::path& folder, const PlotRequest& request, const std::string& searchPath);

// Writes the scripts into `folder` and draws each in every requested format.
PlotOutcome drawScripts(const std::filesystem::path& folder, const std::vector<PictureScript>& scripts,
                        const PlotRequest& request, const std::string& searchPath);

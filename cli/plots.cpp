/*
 * Turns the tables of an output folder into gnuplot scripts and then into pictures. drawPlots
 * reads the tables and builds the scripts; drawScripts writes them all before it looks for
 * gnuplot, so a machine without gnuplot still ends up with the scripts. Each pair of script and
 * format is drawn by a gnuplot process of its own, under an incomplete name that gives way to the
 * final one on success. The first failure ends the drawing, while pictures finished earlier stay
 * in the folder.
 */
#include "cli/plots.h"

#include "analysis/case_run.h"
#include "analysis/tables.h"
#include "cli/child_process.h"
#include "cli/plot_data.h"

namespace {

// Runs gnuplot on the script in the folder for one format, the picture drawn under its
// incomplete name and renamed when gnuplot has written it; empty on success, else the message.
std::string drawPicture(const std::filesystem::path& gnuplot, const std::filesystem::path& folder,
                        const std::string& name, PictureFormat format, std::chrono::milliseconds timeLimit) {
  const std::string pictureName = name + "." + formatName(format);
  const std::filesystem::path picture = folder / pictureName;
  const std::filesystem::path partial = folder / incompleteName(pictureName);
  // Gnuplot executes the -e text before it loads the script, so the script finds format and
  // outfile already set. The file name goes without its folder, which runProgram gets as a
  // separate argument.
  const std::string setting =
      std::string("format='") + formatName(format) + "'; outfile='" + incompleteName(pictureName) + "'";
  // A picture of an earlier drawing goes first, so that only one this gnuplot drew is reported.
  std::error_code error;
  std::filesystem::remove(picture, error);
  std::filesystem::remove(partial, error);
  const ProcessResult result = runProgram(gnuplot, {"-e", setting, name + ".gp"}, folder, timeLimit);
  if (result.end == ProcessEnd::Exited && result.code == 0) {
    // For a missing file file_size returns the largest uintmax_t, which is above 0, so only the
    // test of error catches it; the size catches a file that was created but left empty.
    if (std::filesystem::file_size(partial, error) > 0 && !error) {
      std::filesystem::rename(partial, picture, error);
      if (!error) return "";
      return "cannot rename " + partial.string() + " to " + pictureName + " (" + error.message() + ")";
    }
    return "gnuplot ended without error but wrote no " + picture.string() +
           (result.errorOutput.empty() ? "" : ":\n" + result.errorOutput);
  }
  return "gnuplot " + describeEnd(result, timeLimit) + " while drawing " + picture.string() +
         (result.errorOutput.empty() ? "" : ":\n" + result.errorOutput);
}

}  // namespace

PlotOutcome drawPlots(const std::filesystem::path& folder, const PlotRequest& request, const std::string& searchPath) {
  const PlotDataReading reading = readPlotData(folder);
  if (!reading.data) return {PlotStatus::TablesUnreadable, reading.error};
  // front() of an empty vector is undefined, hence the fallback for a request without formats.
  const PictureFormat defaultFormat = request.formats.empty() ? PictureFormat::Png : request.formats.front();
  return drawScripts(folder, pictureScripts(*reading.data, defaultFormat, request.size), request, searchPath);
}

PlotOutcome drawScripts(const std::filesystem::path& folder, const std::vector<PictureScript>& scripts,
                        const PlotRequest& request, const std::string& searchPath) {
  for (const PictureScript& script : scripts) {
    const std::filesystem::path path = folder / (script.name + ".gp");
    // The result of writeTextFile tests true on failure, so the first unwritable script ends the
    // work before gnuplot is looked for.
    if (writeTextFile(path, script.text)) return {PlotStatus::ScriptsUnwritable, "cannot write " + path.string()};
  }

  const std::optional<std::filesystem::path> gnuplot = findProgram("gnuplot", searchPath);
  if (!gnuplot) {
    return {PlotStatus::GnuplotMissing, "gnuplot is not installed (no gnuplot on PATH): install gnuplot-nox "
                                        "(apt-get install gnuplot-nox) to draw the pictures; their gnuplot "
                                        "scripts are in " + folder.string()};
  }
  std::string drawn;
  for (const PictureScript& script : scripts) {
    for (const PictureFormat format : request.formats) {
      const std::string failure = drawPicture(*gnuplot, folder, script.name, format, request.timeLimit);
      if (!failure.empty()) return {PlotStatus::GnuplotFailed, failure};
      drawn += (drawn.empty() ? "" : ", ") + script.name + "." + formatName(format);
    }
  }
  return {PlotStatus::Drawn, "pictures in " + folder.string() + ": " + drawn};
}

#pragma once
// The gnuplot scripts of a run's pictures. Each script reads the tables of its folder by
// relative name, so that `gnuplot fractions.gp` run in the folder draws the picture again, and
// takes the picture format from the variable `format` (png, svg or pdf; `gnuplot -e
// "format='svg'" fractions.gp`), defaulting to the format it was written for. Text that comes
// from the folder (element symbols, column names) enters a script only as a quoted literal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/plot_data.h"

enum class PictureFormat { Png, Svg, Pdf };

// "png", "svg", "pdf": the file ending and the value of the scripts' variable `format`.
const char* formatName(PictureFormat format);
std::optional<PictureFormat> pictureFormat(std::string_view name);

// The pictures a folder may get, by name without extension.
inline constexpr const char* kPictureNames[] = {"fractions", "mean_charge", "energy", "configurations"};

// The size of a picture in pixels (PNG, SVG); a PDF page is 7 inches wide per 1000 pixels.
struct PictureSize {
  int32_t width = 1000;
  int32_t height = 700;
};

struct PictureScript {
  std::string name;  // the script is name.gp, the picture name.png …
  std::string text;
};

// The scripts of fractions, mean charge, energy (when the energy loss was followed) and
// configurations, in that order.
std::vector<PictureScript> pictureScripts(const PlotData& data, PictureFormat defaultFormat, PictureSize size);

// A gnuplot single-quoted string literal of `text`: quotes doubled, control characters (which
// would end the command) made blanks.
std::string gnuplotString(std::string_view text);

// The start of a picture's script `name`.gp: how to redraw it, the terminal of each format (the
// variable `format`, by default `defaultFormat`), its output file, a comma-separated table with
// a header line, grid, key outside on the right, and the title (enhanced text).
std::string scriptHeader(const std::string& name, const std::string& description, const std::string& title,
                         PictureFormat defaultFormat, PictureSize size);

// The colour of what tells of results outside the model's range.
inline constexpr const char* kWarningColour = "#c00000";

// A line of text under a picture, in its colour ("#c00000").
struct NoteLine {
  std::string text;
  const char* colour;
};

// The lines under a picture, the bottom margin widened to hold them; nothing without lines.
std::string bottomNote(const std::vector<NoteLine>& lines);

// The colour of curve number `curve` ("#1f77b4"): ten colours in turn.
const char* curveColour(size_t curve);

// The line style of curve number `curve`: ten distinguishable colours, dashed after the tenth.
std::string curveStyle(size_t curve);
// `text` with the characters that enhanced text mode reads as markup escaped, so that it is
// shown as written.
std::string literalText(std::string_view text);

// The pictures of the argon run drawn by the installed gnuplot (skipped without it), and what
// drawPlots says when gnuplot is missing, fails or hangs (a stand-in script plays gnuplot).
#include "cli/plots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <regex>

#include "cli/child_process.h"
#include "run_folder_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// getenv returns null for an unset variable, and a std::string must not be built from null; an
// empty path stands in for it.
std::string searchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

// Width and height from the IHDR chunk, which follows the 8-byte signature; none when the
// file is not a PNG picture.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const std::string& bytes) {
  // 24 bytes cover the signature (8), the chunk's length and type (4 each), the width and the
  // height (4 each). The size is tested first so that the reads below stay inside the string.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    return std::nullopt;
  }
  const auto bigEndian = [&bytes](size_t at) {
    uint32_t value = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
    // higher bits. Example: the bytes 0, 0, 3, 32 give 3 * 256 + 32 = 800.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return std::pair{bigEndian(16), bigEndian(20)};
}

// The width and height attributes of the <svg> element.
std::string svgSize(const std::string& svg) {
  std::smatch found;
  // [^>]* keeps the search inside the opening tag, and the height must directly follow the width.
  // Without a match the result is empty, which no expected size equals.
  if (!std::regex_search(svg, found, std::regex("<svg[^>]*\\swidth=\"(\\d+)\"\\s+height=\"(\\d+)\""))) return "";
  return found[1].str() + "x" + found[2].str();
}

// The titles of the plotted series, in plot order: gnuplot's SVG gives each series a group
// gnuplot_plot_N that starts with its title.
std::vector<std::string> svgSeries(const std::string& svg) {
  std::vector<std::string> titles;
  const std::regex series("<g id=\"gnuplot_plot_\\d+\" ><title>([^<]*)</title>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), series); it != std::sregex_iterator(); ++it) {
    titles.push_back((*it)[1].str());
  }
  return titles;
}

// Runs the real gnuplot. A skip in SetUp keeps the test body from running, so the bodies may
// dereference findProgram without a check.
class Plots : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    if (!findProgram("gnuplot", searchPath())) GTEST_SKIP() << "gnuplot is not installed (Debian: gnuplot-nox)";
  }
};

// Stand-ins for gnuplot in a folder of their own.
class PlotFailures : public RunFolder {
 protected:
  // A search path whose gnuplot is a shell script with this body.
  std::string standIn(const std::string& body) const {
    // The returned path holds only this folder, so a gnuplot installed on the machine is not found
    // in place of the script. The script needs its execute permission to be started as a program.
    const fs::path bin = folder_ / "bin";
    fs::create_directory(bin);
    writeBytes(bin / "gnuplot", "#!/bin/sh\n" + body + "\n");
    chmod((bin / "gnuplot").c_str(), 0755);
    return bin.string();
  }
};

}  // namespace

TEST_F(Plots, DrawsEveryPictureInEveryFormatAtTheRequestedSize) {
  // The request lists the formats, the size in pixels and the time limit.
  const PlotRequest request{{PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf}, {800, 560}, 60s};
  const PlotOutcome outcome = drawPlots(folder_, request, searchPath());
  ASSERT_EQ(outcome.status, PlotStatus::Drawn) << outcome.message;
  // The message lists the files picture by picture, and within a picture in the order of the
  // requested formats.
  EXPECT_EQ(outcome.message, "pictures in " + folder_.string() +
                                 ": fractions.png, fractions.svg, fractions.pdf, mean_charge.png, mean_charge.svg, "
                                 "mean_charge.pdf, energy.png, energy.svg, energy.pdf, configurations.png, "
                                 "configurations.svg, configurations.pdf");

  // The seventh series of mean_charge appears under the name of its own group, gnuplot_plot_7,
  // where the others have a title; a series added before it would change that number.
  const std::vector<std::pair<std::string, std::vector<std::string>>> pictures = {
      {"fractions", {"Ar18+", "Ar17+", "Ar16+", "Ar15+", "Ar14+", "Ar13+", "Ar12+", "Ar11+", "Ar10+", "Ar9+",
                     "equilibrium, 2300 µg/cm2"}},
      {"mean_charge", {"Qm out ± width", "Qm out, after the target", "Qm in, inside the target",
                       "equilibrium Qm out = 17.76", "equilibrium, 2300 µg/cm2",
                       "empirical equilibrium, 17.24 to 17.26", "gnuplot_plot_7"}},
      {"energy", {"energy"}},
      {"configurations", {"bare", "1s", "2s", "2p", "1s²", "1s2s", "1s2p", "1s²2s", "1s²2p", "sum"}}};
  for (const auto& [name, series] : pictures) {
    EXPECT_EQ(pngSize(readBytes(folder_ / (name + ".png"))), (std::pair<uint32_t, uint32_t>{800, 560})) << name;
    const std::string svg = readBytes(folder_ / (name + ".svg"));
    EXPECT_EQ(svgSize(svg), "800x560") << name;
    EXPECT_EQ(svgSeries(svg), series) << name;
    // For the PDF only the file signature is checked, not its page size.
    EXPECT_EQ(readBytes(folder_ / (name + ".pdf")).substr(0, 5), "%PDF-") << name;
  }
}

TEST_F(Plots, AKeptScriptRedrawsItsPictureInTheFolder) {
  // The empty braces leave the size at its default, which the last line of the test expects to be
  // 1000 by 700.
  ASSERT_EQ(drawPlots(folder_, {{PictureFormat::Svg}, {}, 60s}, searchPath()).status, PlotStatus::Drawn);
  fs::remove(folder_ / "fractions.svg");
  // The script runs by its bare name with the run folder as working folder and no format given, so
  // it must find its tables there and fall back on SVG, the format it was written for.
  const ProcessResult result = ::runProgram(*findProgram("gnuplot", searchPath()), {"fractions.gp"}, folder_, 60s);
  EXPECT_EQ(result.end, ProcessEnd::Exited);
  EXPECT_EQ(result.code, 0) << result.errorOutput;
  EXPECT_EQ(svgSize(readBytes(folder_ / "fractions.svg")), "1000x700");
}

TEST_F(Plots, TextOfTheFolderCannotRunCommands) {
  // The doubled backslash leaves \n in the JSON text, which the JSON reader turns into a real line
  // break, so the projectile's name holds a complete `system` statement on a line of its own.
  edit("summary.json", "\"Ar\"", "\"Ar'\\nsystem 'touch owned'\\n#\"");
  const PlotOutcome outcome = drawPlots(folder_, {{PictureFormat::Svg}, {}, 60s}, searchPath());
  ASSERT_EQ(outcome.status, PlotStatus::Drawn) << outcome.message;
  EXPECT_FALSE(fs::exists(folder_ / "owned"));
  // The picture shows the name with its quotes intact and its line breaks as spaces, followed by
  // the charge.
  EXPECT_EQ(svgSeries(readBytes(folder_ / "fractions.svg")).front(), "Ar' system 'touch owned' #18+");
}

TEST_F(PlotFailures, WithoutGnuplotTheScriptsAreWrittenAndTheMessageSaysWhatToInstall) {
  // The folder "empty" is never created, so the search finds no gnuplot even on a machine that has
  // it.
  const PlotOutcome outcome = drawPlots(folder_, {}, (folder_ / "empty").string());
  EXPECT_EQ(outcome.status, PlotStatus::GnuplotMissing);
  EXPECT_EQ(outcome.message, "gnuplot is not installed (no gnuplot on PATH): install gnuplot-nox (apt-get install "
                             "gnuplot-nox) to draw the pictures; their gnuplot scripts are in " + folder_.string());
  for (const char* script : {"fractions.gp", "mean_charge.gp", "energy.gp", "configurations.gp"}) {
    EXPECT_TRUE(fs::exists(folder_ / script)) << script;
  }
}

TEST_F(PlotFailures, AFailureOrAHangOfGnuplotIsReportedWithItsErrorOutput) {
  // Drawing ends at the first failure: the message names only fractions.png, the first picture in
  // the default format, and then repeats what the script wrote to its error stream.
  const PlotOutcome failed = drawPlots(folder_, {}, standIn("echo \"line 3: undefined variable\" >&2\nexit 1"));
  EXPECT_EQ(failed.status, PlotStatus::GnuplotFailed);
  EXPECT_EQ(failed.message, "gnuplot exited with status 1 while drawing " + (folder_ / "fractions.png").string() +
                                ":\nline 3: undefined variable\n");

  // exec puts sleep in the place of the shell, so stopping the started process ends the sleep
  // itself. The limit of 300 ms is far below the 30 s, which keeps the test short and the outcome
  // clear.
  const PlotOutcome hung = drawPlots(folder_, {{PictureFormat::Png}, {}, 300ms}, standIn("exec /bin/sleep 30"));
  EXPECT_EQ(hung.status, PlotStatus::GnuplotFailed);
  EXPECT_EQ(hung.message, "gnuplot did not end within 0.3 s and was stopped while drawing " +
                              (folder_ / "fractions.png").string());
}

// A gnuplot that ends without error but writes no picture draws nothing, even where an earlier
// picture of that name stood.
TEST_F(PlotFailures, APictureGnuplotDidNotWriteIsNotReported) {
  // Without this earlier file the test could not tell a picture just drawn from one left over; the
  // old one has to be gone at the end.
  writeBytes(folder_ / "fractions.png", "an earlier picture");
  const PlotOutcome outcome = drawPlots(folder_, {}, standIn("exit 0"));
  EXPECT_EQ(outcome.status, PlotStatus::GnuplotFailed);
  EXPECT_EQ(outcome.message, "gnuplot ended without error but wrote no " + (folder_ / "fractions.png").string());
  EXPECT_FALSE(fs::exists(folder_ / "fractions.png"));
}

TEST_F(PlotFailures, AFolderWithoutTheTablesIsRefusedBeforeAnythingIsWritten) {
  // The tables are read before the scripts are written and before gnuplot is started, so the
  // missing table leaves no fractions.gp behind.
  fs::remove(folder_ / "fractions.csv");
  const PlotOutcome outcome = drawPlots(folder_, {}, standIn("exit 0"));
  EXPECT_EQ(outcome.status, PlotStatus::TablesUnreadable);
  EXPECT_EQ(outcome.message, "cannot read " + (folder_ / "fractions.csv").string());
  EXPECT_FALSE(fs::exists(folder_ / "fractions.gp"));
}

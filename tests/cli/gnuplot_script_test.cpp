// The scripts of the argon run compared byte for byte with blessed files; regenerate them with
// KORVEL_BLESS=1 and review their diff like code.
#include "cli/gnuplot_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run_folder_fixture.h"

namespace {

namespace fs = std::filesystem;

// The blessed scripts sit in the source tree, not in the build folder, so a blessing run changes
// the files that are kept under version control.
const fs::path kGolden = fs::path(KORVEL_SOURCE_DIR) / "tests/cli/golden";

// A failed reading is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then goes on with an empty PlotData, so further failures after
// "cannot read" follow from the first one.
PlotData argonRun() {
  const PlotDataReading reading = readPlotData(argonRunFolder());
  EXPECT_TRUE(reading.data) << reading.error;
  return reading.data.value_or(PlotData{});
}

// Keeps the order of the scripts, so the comparisons with a list of names check the order of the
// pictures as well as their presence.
std::vector<std::string> namesOf(const std::vector<PictureScript>& scripts) {
  std::vector<std::string> names;
  for (const PictureScript& script : scripts) names.push_back(script.name);
  return names;
}

// The reference points into `scripts`, which must outlive its use. An unknown name fails the test
// but still has to return something, hence the first script: the list must not be empty.
const PictureScript& scriptNamed(const std::vector<PictureScript>& scripts, const std::string& name) {
  for (const PictureScript& script : scripts) {
    if (script.name == name) return script;
  }
  ADD_FAILURE() << "no script " << name;
  return scripts.front();
}

// Empty when the texts are equal, else the first line that differs in both.
std::string firstDifference(const std::string& written, const std::string& blessed) {
  if (written == blessed) return "";
  std::istringstream ours(written), theirs(blessed);
  std::string mine, golden;
  for (int32_t line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(ours, mine));
    const bool moreGolden = static_cast<bool>(std::getline(theirs, golden));
    if (!more) mine = "(end)";
    if (!moreGolden) golden = "(end)";
    if (mine != golden) return "line " + std::to_string(line) + ":\n written: " + mine + "\n blessed: " + golden;
  }
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(PictureScripts, MatchBlessedFiles) {
  const std::vector<PictureScript> scripts = pictureScripts(argonRun(), PictureFormat::Png, PictureSize{});
  // Stands before the blessing branch so that a missing, added or reordered picture stops the test
  // before a golden file is overwritten.
  ASSERT_EQ(namesOf(scripts), (std::vector<std::string>{"fractions", "mean_charge", "energy", "configurations"}));
  const char* bless = std::getenv("KORVEL_BLESS");
  // Only the exact value 1 blesses; an unset variable or any other value compares. The blessing
  // run ends as skipped, not passed, since it has compared nothing.
  if (bless != nullptr && std::string(bless) == "1") {
    fs::create_directories(kGolden);
    for (const PictureScript& script : scripts) writeBytes(kGolden / (script.name + ".gp"), script.text);
    GTEST_SKIP() << "blessed " << kGolden;
  }
  for (const PictureScript& script : scripts) {
    // Comparing the difference with an empty string makes the failure show the first differing
    // line instead of two whole scripts.
    EXPECT_EQ(firstDifference(script.text, readBytes(kGolden / (script.name + ".gp"))), "") << script.name << ".gp";
  }
}

TEST(PictureScripts, WithoutEnergyLossOrEquilibriumDrawNeitherEnergyNorEquilibrium) {
  PlotData data = argonRun();
  data.stopping = false;
  data.equilibriumThickness.reset();
  // The empirical formulas have to go too: their entry in the mean charge picture also has
  // "equilibrium" in its title, which the check below forbids.
  data.empirical.clear();
  const std::vector<PictureScript> scripts = pictureScripts(data, PictureFormat::Svg, PictureSize{640, 480});
  ASSERT_EQ(namesOf(scripts), (std::vector<std::string>{"fractions", "mean_charge", "configurations"}));
  for (const PictureScript& script : scripts) {
    EXPECT_FALSE(contains(script.text, "equilibrium")) << script.name;
    EXPECT_FALSE(contains(script.text, "set arrow")) << script.name;
    // The requested format is only a default inside the script: a `format` variable set before the
    // script is loaded takes precedence.
    EXPECT_TRUE(contains(script.text, "if (!exists(\"format\")) format = 'svg'\n")) << script.name;
    EXPECT_TRUE(contains(script.text, "set terminal svg size 640,480 ")) << script.name;
    // The script holds the terminals of the other formats too, whichever one was asked for. The
    // PDF size is in inches and keeps the proportions of the pixels: 640 by 480 and 4.4 by 3.3 are
    // both 4 to 3.
    EXPECT_TRUE(contains(script.text, "set terminal pdfcairo size 4.4in,3.3in ")) << script.name;
  }
}

// Curves after the tenth repeat the palette dashed, and the largest are labelled at their maxima
// (above 5 %, clear of a larger label nearby) so that curves of one colour are told apart.
TEST(PictureScripts, ManyCurvesRepeatThePaletteDashedAndTheLargestAreLabelledAtTheirMaxima) {
  PlotData data = argonRun();
  // Twelve states are two more than the palette has colours. Index 10 (Ar8+) takes the colour of
  // index 0 (Ar18+) and index 11 (Ar7+) that of index 1, both with dash type 2.
  data.chargeStates = {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7};
  // The peaks run parallel to chargeStates, so both need twelve entries. Each peak is a thickness
  // and a value in percent; the filler of 1 % lies below the 5 % limit and leaves only the peaks
  // set below as candidates for a label.
  data.chargePeaks.assign(12, CurvePeak{1.0f, 1.0f});
  data.chargePeaks[0] = {3000.0f, 60.0f};
  data.chargePeaks[10] = {20.0f, 30.0f};
  data.chargePeaks[11] = {21.0f, 29.0f};  // crowded by Ar8+
  data.chargePeaks[5] = {100.0f, 4.0f};   // too small
  const std::vector<PictureScript> scripts = pictureScripts(data, PictureFormat::Png, PictureSize{});
  const std::string& text = scriptNamed(scripts, "fractions").text;
  EXPECT_TRUE(contains(text, "'q18' with lines lc rgb '#1f77b4' dt 1 lw 2 title 'Ar^{18+}'"));
  EXPECT_TRUE(contains(text, "'q8' with lines lc rgb '#1f77b4' dt 2 lw 2 title 'Ar^{8+}'"));
  EXPECT_TRUE(contains(text, "'q7' with lines lc rgb '#ff7f0e' dt 2 lw 2 title 'Ar^{7+}'"));
  // The label takes its position straight from the peak {3000, 60} and its colour from the curve,
  // with a small upward offset that lifts it off the maximum.
  EXPECT_TRUE(contains(text, "set label 'Ar^{18+}' at 3000, 60 center offset 0, 0.8 front textcolor rgb '#1f77b4'"));
  EXPECT_TRUE(contains(text, "set label 'Ar^{8+}' at 20, 30 center"));
  // Ar7+ reaches 29 %, well above the limit, and loses its label only because the larger Ar8+ peak
  // of 30 % stands beside it at 20. Ar13+ stands clear of both but reaches just 4 %.
  EXPECT_FALSE(contains(text, "set label 'Ar^{7+}'"));
  EXPECT_FALSE(contains(text, "set label 'Ar^{13+}'"));
  // The list of scripts is a temporary here. It lives to the end of the full expression, so the
  // reference from scriptNamed is still valid while contains reads the text.
  EXPECT_FALSE(contains(scriptNamed(pictureScripts(argonRun(), PictureFormat::Png, PictureSize{}), "fractions").text,
                        "set label")) << "ten curves keep their ten colours without labels";
}

// A run outside the model's range says so under every picture, one line per warning headline.
TEST(PictureScripts, ARunOutsideTheModelsRangeSaysSoInEveryPicture) {
  PlotData data = argonRun();
  data.empirical.clear();
  data.warnings = {"ZP/v = 4.33 at 11.400 MeV/u exceeds 2", "the 28-electron limit moves the fractions by about 0.3 "
                                                             "percentage points"};
  for (const PictureScript& script : pictureScripts(data, PictureFormat::Png, PictureSize{})) {
    // The warnings are written below the plot, and the wider bottom margin makes room for them:
    // the heading stands on character row 3, the first warning on row 2. The apostrophe of
    // "model's" is doubled because the label is a single-quoted gnuplot literal.
    EXPECT_TRUE(contains(script.text, "set bmargin 7\n")) << script.name;
    EXPECT_TRUE(contains(script.text, "set label 'Outside the model''s range (summary.json has the warnings in full):' "
                                      "at character 1, character 3 left front textcolor rgb '#c00000'"))
        << script.name;
    EXPECT_TRUE(contains(script.text, "set label '  ZP/v = 4.33 at 11.400 MeV/u exceeds 2' at character 1, character 2"))
        << script.name;
  }
  // The counterpart: without warnings the heading must not appear in any picture.
  for (const PictureScript& script : pictureScripts(argonRun(), PictureFormat::Png, PictureSize{})) {
    EXPECT_FALSE(contains(script.text, "Outside the model")) << script.name;
  }
}

TEST(PictureScripts, TextFromTheFolderStaysInsideItsQuotedLiteral) {
  PlotData data = argonRun();
  // The quote would close the literal, the line break would end the statement, `system` would then
  // run as a command, and the # would hide the rest of the line.
  data.projectile = "Ar'\nsystem 'touch owned'\n#";
  data.configurations = {"1s'", "a{b}"};
  const std::vector<PictureScript> scripts = pictureScripts(data, PictureFormat::Png, PictureSize{});
  const std::string& fractions = scriptNamed(scripts, "fractions").text;
  // Each quote is doubled and each line break becomes a space, so the whole element name stays one
  // title in front of the charge ^{18+}.
  EXPECT_TRUE(contains(fractions, "title 'Ar'' system ''touch owned'' #^{18+}'"));
  EXPECT_FALSE(contains(fractions, "\nsystem"));
  const std::string& configurations = scriptNamed(scripts, "configurations").text;
  EXPECT_TRUE(contains(configurations, "'thickness_ug_cm2':'1s''' with lines"));
  // The same name is written in two ways. As a column it is only quoted, since it must match the
  // header of the table; as a title its braces are also escaped, or gnuplot would take them as
  // markup.
  EXPECT_TRUE(
      contains(configurations, "'thickness_ug_cm2':'a{b}' with lines lc rgb 'black' dt 2 lw 1.5 title 'a\\{b\\}'"));
}

TEST(GnuplotText, QuotedLiteralsAndEscapedMarkup) {
  // A line feed, a carriage return and a tab each become one space, UTF-8 passes through
  // unchanged, and an empty text still gives a pair of quotes.
  const std::vector<std::pair<std::string, std::string>> literals = {
      {"Ar", "'Ar'"}, {"it's", "'it''s'"}, {"a\nb\rc\td", "'a b c d'"}, {"µg/cm²", "'µg/cm²'"}, {"", "''"}};
  for (const auto& [text, literal] : literals) EXPECT_EQ(gnuplotString(text), literal) << text;
  // Characters with a meaning in gnuplot's enhanced text get a backslash, and so does the
  // backslash itself; otherwise \101 would be read as an octal character code.
  const std::vector<std::pair<std::string, std::string>> markup = {
      {"Xe", "Xe"}, {"a^b_c", "a\\^b\\_c"}, {"{x}", "\\{x\\}"}, {"@&~", "\\@\\&\\~"}, {"\\101", "\\\\101"}};
  for (const auto& [text, escaped] : markup) EXPECT_EQ(literalText(text), escaped) << text;
}

TEST(PictureFormats, AreNamedInLowerCase) {
  EXPECT_EQ(pictureFormat("png"), PictureFormat::Png);
  EXPECT_EQ(pictureFormat("svg"), PictureFormat::Svg);
  EXPECT_EQ(pictureFormat("pdf"), PictureFormat::Pdf);
  // The match is case-sensitive, and an unknown name gives an empty optional, not a default
  // format.
  EXPECT_EQ(pictureFormat("PNG"), std::nullopt);
  EXPECT_EQ(pictureFormat("jpg"), std::nullopt);
  EXPECT_STREQ(formatName(PictureFormat::Pdf), "pdf");
}

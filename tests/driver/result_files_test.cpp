/*
 * Pins the exact text of the result files, line by line, and the moment at which it reaches the
 * disk. Most tests enter a scratch directory, let writeRun send headers, steps and trailers
 * through ResultFiles, then read the files back by relative name, so the scratch directory must
 * exist before anything is written. The last test instead drives a real calculation through
 * ClassicReport and inspects files and console after each step. Expected line numbers count from
 * zero.
 */
#include "driver/result_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/calculation.h"
#include "driver/classic_report.h"
#include "input/calculation_inputs.h"
#include "driver_test_support.h"
#include "tests/support/captured_console.h"
#include "tests/support/flushed_text.h"

namespace {

RunParameters krypton() { return runInputs(36.0f, 26.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 2000.0f); }

// Gives each group its own range (capture from 10, ionization from 20, excitation from 30), so a
// printed number tells which entry it came from. For example, 35.5 in a header can only be a sum
// or mean built on the excitation values, not a capture value.
CrossSectionSet someCrossSections() {
  CrossSectionSet set;
  for (int i = 0; i < kReferenceEntries; ++i) set.reference[i] = 0.5f + static_cast<float>(i);
  for (int i = 0; i < 6; ++i) {
    set.capture[i] = 10.0f + static_cast<float>(i);
    set.ionization[i] = 20.0f + static_cast<float>(i);
  }
  for (int i = 0; i < 14; ++i) set.excitation[i] = 30.0f + static_cast<float>(i);
  return set;
}

// Writes a header, `steps` data lines and the trailers, as a run would, until a write fails;
// gives the console text.
std::string writeRun(const RunParameters& p, int32_t steps, bool adjusted = false) {
  const CrossSectionSet set = someCrossSections();
  // With 64 lines per page this leaves 9 filler lines, or 7 when the adjustment notice takes two.
  // Pages shorter than 55 lines make it negative, which has to print no filler at all.
  const int32_t filler = p.linesPerPage - 55 - (adjusted ? 2 : 0);
  CapturedConsole captured;
  ResultFiles files(captured.console());
  // A failed write ends the run at once, so the returned text then holds the error message and
  // nothing from later stages.
  if (!files.writeHeaders({p, p.energy, 9.876f, adjusted, filler, {1997, 3, 7}, set})) return captured.shown();
  ChargeFractions fractions;
  // The whole part of each fraction is its electron count: 21.125 in a table must stand in the
  // 21e- column. A shifted or swapped column therefore shows up directly.
  for (int32_t j = 0; j < 29; ++j) fractions.F[j] = static_cast<float>(j) + 0.125f;
  fractions.named = {1, 2, 3, 4, 5, 6, 7, 8, 9, 45};
  fractions.QmOut = 31.5f;
  MeanPopulations mean{1.5f, 1.25f, 3.0f, 0.5f, 0.25f, 0.125f, 4.25f, 0.875f, 0.0f};
  for (int32_t step = 1; step <= steps; ++step) {
    if (!files.writeStep(static_cast<float>(step), fractions, mean, 30.25f)) return captured.shown();
  }
  files.writeTrailers({14, 5, 30, 25}, {14, 6, 2, 50}, 19.875f);
  return captured.shown();
}

// Indices of the lines that equal `text`.
std::vector<size_t> linesEqualTo(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<size_t> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == text) found.push_back(i);
  }
  return found;
}

// The rule line that frames the column block and opens the trailer; as it occurs several times per
// file, tests find it by position, and count pages by the heading instead.
const std::string kStars(80, '*');
const std::string kHeading06 = "Tar.thick.    0e-       1e-       2e-       3e-       4e-       5e-       6e-";

}  // namespace

TEST(ResultFiles, FullReportTitlePageFillsOnePageAndLaterPagesHoldSixtyDataLines) {
  ScratchDirectory scratch;
  // 125 steps fill two pages of 60 data lines and put 5 on a third, so the column block has to
  // appear three times.
  writeRun(krypton(), 125);
  const auto lines = readCrLfLines("KOR06.PRN");
  EXPECT_EQ(lines[0], "  03/07/1997                                               HALD-VIR  KMW 03/97");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "                                 KOR06.PRN     ");
  // 55 header lines, 9 filler lines, then the column block opens the second page.
  EXPECT_EQ(lines[54], "  INTRASHELL EXCITATION:   2s to 2p = 35.5      3s to 3p = 36.5    ");
  for (size_t i = 55; i < 64; ++i) EXPECT_EQ(lines[i], "  ") << i;
  EXPECT_EQ(lines[64], kStars);
  EXPECT_EQ(lines[65], kHeading06);
  // The files use a single-byte DOS code page, in which E6 is the micro sign and FD the
  // superscript two; they are not UTF-8. Labels count down from the bare nucleus: 36+ goes with 0
  // electrons.
  EXPECT_EQ(lines[66], " (\xE6g/cm\xFD)    (36+)     (35+)     (34+)     (33+)     (32+)     (31+)     (30+)  ");
  EXPECT_EQ(lines[67], kStars);
  EXPECT_EQ(lines[68], "     1.00   .12500   1.12500   2.12500   3.12500   4.12500   5.12500   6.12500");
  // Each page after the first: the column block and 60 data lines.
  EXPECT_EQ(linesEqualTo(lines, kHeading06), (std::vector<size_t>{65, 129, 193}));
  // Trailer of the full report: stars, begin, end, final energy.
  ASSERT_EQ(lines.size(), 64u + 3 * 4 + 125 + 4);
  EXPECT_EQ(lines[lines.size() - 4], kStars);
  EXPECT_EQ(lines[lines.size() - 3], "  begin time =  14 h  5 mn 30 s");
  EXPECT_EQ(lines[lines.size() - 2], "    end time =  14 h  6 mn  2 s");
  EXPECT_EQ(lines[lines.size() - 1], "                                   final energy : 19.875    (MeV/u)");
}

TEST(ResultFiles, TitleBoxIsSixtySixColumnsWide) {
  ScratchDirectory scratch;
  writeRun(krypton(), 1);
  const auto lines = readCrLfLines("KORPIED.PRN");
  EXPECT_EQ(lines[4], kStars);
  EXPECT_EQ(lines[5], "");
  // 17 blanks and 49 stars make the 66 columns; the rows below reach the same width with 17
  // blanks, a star, 47 columns inside and a closing star.
  EXPECT_EQ(lines[6], std::string(17, ' ') + std::string(49, '*'));
  EXPECT_EQ(lines[7], std::string(17, ' ') + "*" + std::string(47, ' ') + "*");
  for (size_t row = 8; row < 15; ++row) {
    // Must stop the test on a short row, because substr throws when its start lies beyond the end
    // of the string.
    ASSERT_EQ(lines[row].size(), 66u) << row;
    EXPECT_EQ(lines[row].substr(0, 22), std::string(17, ' ') + "*    ") << row;
    EXPECT_EQ(lines[row].substr(61), "    *") << row;
    EXPECT_NE(lines[row].find('*', 22), 61u) << "letters in row " << row;
  }
  EXPECT_EQ(lines[15], lines[7]);
  EXPECT_EQ(lines[16], lines[6]);
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19], "  PROJECTILE: atomic number= 36.  incident charge= 26.  atomic mass= 84.");
}

TEST(ResultFiles, AdjustedCrossSectionsAddTheirLineAndShortenTheFiller) {
  ScratchDirectory scratch;
  writeRun(krypton(), 1, true);
  const auto lines = readCrLfLines("POPMEAN.PRN");
  EXPECT_EQ(lines[55], "");
  EXPECT_EQ(lines[56], "                ** CROSS SECTIONS HAVE BEEN ADJUSTED BY USER **");
  for (size_t i = 57; i < 64; ++i) EXPECT_EQ(lines[i], "  ") << i;
  EXPECT_EQ(lines[64], kStars);
  EXPECT_EQ(lines[65], "  ");
  EXPECT_EQ(lines[66], "T (\xE6g/cm\xFD)   y1s       y2s      y2p      y3s      y3p      y3d    Qm in   Qm out");
  EXPECT_EQ(lines[68], "     1.00  .150E+01 .125E+01 .300E+01 .500E+00 .250E+00 .125E+00  30.250  31.500");
}

TEST(ResultFiles, ShortPagesAndTinyPagesChangeFillerAndBreaks) {
  struct Case {
    int32_t linesPerPage;
    size_t fillerLines;
    size_t columnBlocks;  // heading lines in KOR06 for 130 data lines
  };
  // The column block takes 4 lines of a page. At 50 lines per page 46 data lines remain, so 130
  // need three blocks; at 4 or 1 no room for data remains, and the table runs on under a single
  // block instead of breaking forever.
  for (const Case c : {Case{50, 0, 3}, Case{4, 0, 1}, Case{1, 0, 1}}) {
    ScratchDirectory scratch;
    RunParameters p = krypton();
    p.linesPerPage = c.linesPerPage;
    writeRun(p, 130);
    const auto lines = readCrLfLines("KOR06.PRN");
    // Without filler the column block follows the 55 header lines directly.
    EXPECT_EQ(lines[55], kStars) << c.linesPerPage;
    EXPECT_EQ(linesEqualTo(lines, kHeading06).size(), c.columnBlocks) << c.linesPerPage;
  }
}

TEST(ResultFiles, ShortReportHasCompactHeaderNoPageBreakAndRepeatsColumnsInTrailer) {
  ScratchDirectory scratch;
  RunParameters p = krypton();
  p.fullReport = 0;
  p.stoppingCorrection = 1;
  p.E1 = 15.0f;
  p.S1 = 31.0f;
  p.E2 = 25.0f;
  p.S2 = 21.5f;
  // 70 steps exceed the 60 data lines of a full-report page, so a page break that wrongly applied
  // here would show as an extra heading.
  writeRun(p, 70);
  const auto lines = readCrLfLines("KOR2128.PRN");
  const std::vector<std::string> header = {
      "  03/07/1997                     KORVEL                    HALD-VIR  KMW 06/95",
      kStars,
      "  PROJECTILE: atomic number= 36.  incident charge= 26.  atomic mass= 84.",
      "            incident energy=  20.000 MeV/u  velocity=   9.876 (au)",
      "      TARGET: atomic number=  6.  atomic mass= 12.  density= 2.000 g/cm3",
      "  relative error=  .1000E-03   absolute=  .1000E-06",
      "  Energy loss: S1=  31.000MeV/mg/cm\xFD at E1=  15.000MeV/u",
      "          and: S2=  21.500MeV/mg/cm\xFD at E2=  25.000MeV/u",
      "  Reference (\"hydrogenic\") cross sections in 10E-20 cm\xFD:",
      "  CAPTURE (MEC+REC) TO:  1s = 10.0      2s = 11.0      2p = 12.0    ",
  };
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]) << i;
  EXPECT_EQ(lines[17], "  INTRASHELL EXCITATION:  2s to 2p = 41.0      3s to 3p = 42.0    ");
  const std::string heading = "Tar.thick.    21e-     22e-     23e-     24e-     25e-     26e-     27e-     28e-";
  const std::string labels = " (\xE6g/cm\xFD)   (15+)    (14+)    (13+)    (12+)    (11+)    (10+)    ( 9+)    ( 8+) ";
  EXPECT_EQ(linesEqualTo(lines, heading), (std::vector<size_t>{19, 18u + 4 + 70 + 1}));
  EXPECT_EQ(lines[20], labels);
  EXPECT_EQ(lines[22], "     1.00 21.1250  22.1250  23.1250  24.1250  25.1250  26.1250  27.1250  28.1250");
  const std::vector<std::string> trailer = {kStars, heading, labels, kStars, "  begin time =  14 h  5 mn 30 s",
                                            "    end time =  14 h  6 mn  2 s",
                                            "                                   final energy : 19.875    (MeV/u)"};
  ASSERT_EQ(lines.size(), 22u + 70 + trailer.size());
  for (size_t i = 0; i < trailer.size(); ++i) EXPECT_EQ(lines[22 + 70 + i], trailer[i]) << i;
  // KORPIED repeats its heading in the trailer without the blank line of the header.
  const auto pied = readCrLfLines("KORPIED.PRN");
  // The literal is split after the FD escape because a hex escape takes in every hex digit that
  // follows, and the 2 of "2s" would become part of it.
  EXPECT_EQ(pied[pied.size() - 5], "T (\xE6g/cm\xFD)  bare    1s     2s     2p     1s\xFD   1s2s   1s2p  1s\xFD"
                                   "2s  1s\xFD" "2p    tot");
  EXPECT_EQ(pied[pied.size() - 4], kStars);
  EXPECT_EQ(pied[pied.size() - 6], kStars);
}

// A charge file exists when its first electron count fits the projectile: with 18 electrons at
// most, the file from 14 is written and the one from 21 is not. Its label line is blank when its
// last count does not fit, as with 13 for atomic number 8 or 20 for 18.
TEST(ResultFiles, FileSetAndChargeLabelsFollowTheProjectile) {
  struct Case {
    float ZP;
    std::vector<std::string> files;  // sorted by name
    std::string labels713;  // charge-label line of KOR713.PRN
  };
  const std::vector<Case> cases = {
      {8.0f, {"KOR06.PRN", "KOR713.PRN", "KORPIED.PRN", "POPMEAN.PRN"}, "  "},
      {18.0f, {"KOR06.PRN", "KOR1420.PRN", "KOR713.PRN", "KORPIED.PRN", "POPMEAN.PRN"},
       " (\xE6g/cm\xFD)    (11+)     (10+)     ( 9+)     ( 8+)     ( 7+)     ( 6+)     ( 5+)  "},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    RunParameters p = krypton();
    p.projectileZ = c.ZP;
    p.projectileCharge = c.ZP - 2.0f;
    writeRun(p, 2);
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      present.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order.
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, c.files) << c.ZP;
    EXPECT_EQ(readCrLfLines("KOR713.PRN")[66], c.labels713) << c.ZP;
    if (c.ZP == 8.0f) {
      EXPECT_EQ(readCrLfLines("KOR06.PRN")[66],
                " (\xE6g/cm\xFD)    ( 8+)     ( 7+)     ( 6+)     ( 5+)     ( 4+)     ( 3+)     ( 2+)  ");
    } else {
      EXPECT_EQ(readCrLfLines("KOR1420.PRN")[66], "  ");
    }
  }
}

TEST(ResultFiles, AFileThatCannotBeOpenedOrWrittenStopsTheWritingWithItsName) {
  struct Case {
    const char* what;
    // Runs after the scratch directory has become the working directory, so its relative names
    // land there and are removed with it.
    void (*prepare)();
    std::string message;
  };
  // The two cases fail at different stages: a directory cannot be opened for writing, while
  // /dev/full opens normally and refuses the data with a disk-full error. The comparison covers
  // the whole console text, so no second message may follow the first.
  const Case cases[] = {
      {"a folder in the way", [] { std::filesystem::create_directory("KOR713.PRN"); },
       " cannot open result file KOR713.PRN"},
      {"a full disk", [] { std::filesystem::create_symlink("/dev/full", "KORPIED.PRN"); },
       " problem writing result file KORPIED.PRN"},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    c.prepare();
    EXPECT_EQ(writeRun(krypton(), 1), c.message) << c.what;
  }
}

TEST(ResultFiles, AFileThatCannotBeOpenedLeavesTheOthersUntouched) {
  ScratchDirectory scratch;
  // The old content is compared byte for byte afterwards: a failure to open one file has to be
  // found before any other is truncated, or an earlier run would be lost.
  writeBytes("KOR06.PRN", "an earlier run\r\n");
  std::filesystem::create_directory("POPMEAN.PRN");
  EXPECT_EQ(writeRun(krypton(), 1), " cannot open result file POPMEAN.PRN");
  EXPECT_EQ(readBytes("KOR06.PRN"), "an earlier run\r\n");
  for (const char* name : {"KOR713.PRN", "KOR1420.PRN", "KOR2128.PRN", "KORPIED.PRN"}) {
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

namespace {

// The classic report of a calculation, checking after each step that the step's lines are on
// disk and on the console.
class CheckedReport final : public CalculationObserver {
 public:
  CheckedReport(ClassicReport& report, FlushedText& console) : report_(report), console_(console) {}
  bool started() override { return report_.started(); }
  bool crossSections(const CrossSectionRecord& record) override { return report_.crossSections(record); }
  bool finished(const CalculationEnd& end) override { return report_.finished(end); }
  bool step(const StepRecord& record) override {
    // Taken before the step is forwarded, so that exactly one new flush can be attributed to it.
    const size_t flushesBefore = console_.flushes.size();
    const bool written = report_.step(record);
    ++steps;
    EXPECT_EQ(console_.flushes.size(), flushesBefore + 1) << "step " << steps;
    // Returning here also keeps back() from being called on an empty list when nothing was
    // flushed.
    if (console_.flushes.size() != flushesBefore + 1) return false;
    // record.steps is the iteration count within this step, unlike the member steps, which counts
    // the steps seen so far.
    EXPECT_TRUE(console_.flushes.back().ends_with("(iteration # for this step=" + formatLines("(I5)", {record.steps}).lines[0] + ")"))
        << console_.flushes.back();
    for (const char* name : {"KOR06.PRN", "KOR713.PRN", "KORPIED.PRN", "POPMEAN.PRN"}) {
      const std::string bytes = readBytes(name);
      EXPECT_TRUE(bytes.ends_with("\r\n")) << name << " after step " << steps;
      // A new map entry starts at 0, so the first step records the header length: all lines
      // present less the one just written.
      if (headerLines_[name] == 0) headerLines_[name] = readCrLfLines(name).size() - 1;
      // Holds only while no page break adds a column block, so the run must stay within the 60
      // data lines of the first table page.
      EXPECT_EQ(readCrLfLines(name).size(), headerLines_[name] + static_cast<size_t>(steps)) << name;
    }
    return written;
  }
  int32_t steps = 0;

 private:
  // Both are held by reference and must outlive this observer.
  ClassicReport& report_;
  FlushedText& console_;
  std::map<std::string, size_t> headerLines_;
};

}  // namespace

TEST(ClassicReport, EveryStepIsOnDiskAndOnTheConsoleOnceItCompletes) {
  // Nothing goes out line by line: one console flush per step, which ends with the step's
  // line, and every result file ends with the step's complete line.
  ScratchDirectory scratch;
  FlushedText shown;
  std::ostream out(&shown);
  // Empty input: any question would meet the end of input at once.
  std::istringstream in;
  Console console(in, out);
  const FixedClock clock;
  // The thin target of 0.01 mg/cm² keeps the run short, as the line count in the step check
  // requires.
  const RunParameters params = runInputs(18.0f, 10.0f, 40.0f, 6.0f, 12.01f, 2.0f, 10.0f, 0.01f);
  // Report and calculation receive the same set.
  const CrossSectionSet reviewed;
  ClassicReport report(console, clock, params, reviewed);
  CheckedReport checked(report, shown);
  CalculationServices services{console, {}};
  EXPECT_EQ(calculate(calculationInputs(params, reviewed), services, checked).status, CalculationStatus::Completed);
  // Guards against a run that completes with hardly any steps, in which case the checks made per
  // step would prove little.
  EXPECT_GT(checked.steps, 5);
}

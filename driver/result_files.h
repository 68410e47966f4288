#pragma once
// The six result tables of a run: charge-state fractions by electron count (KOR06, KOR713,
// KOR1420, KOR2128), named few-electron configurations (KORPIED) and mean subshell
// populations (POPMEAN). Each file gets a header, one line per output thickness (on disk when
// the step completes), page breaks in the full report, and a trailer with the run times.
#include <array>
#include <cstdint>
#include <filesystem>

#include "driver/clock.h"
#include "input/run_parameters.h"
#include "kinetics/cross_section_set.h"
#include "kinetics/populations.h"
#include "text/console.h"
#include "text/text_file.h"

enum ResultFile { kKor06, kKor713, kKor1420, kKor2128, kKorPied, kPopMean, kResultFiles };

// The file name of a result file, padded with blanks to 14 characters.
const char* resultFileName(ResultFile file);
// Whether the file is written for a projectile of atomic number IZP.
bool resultFileExists(ResultFile file, int32_t IZP);

// What the headers describe.
struct RunDescription {
  const RunParameters& params;
  float energy;                      // incident energy, MeV/u
  float velocity;                    // atomic units
  bool adjustedByUser;               // some reference cross section was replaced
  int32_t fillerLines;               // blank lines that complete the full report's first page
  CalendarDate date;
  const CrossSectionSet& crossSections;  // as the review left it
};

// The files in a folder (the working directory for the classic program). A file that cannot be
// opened or written stops the run: the console names it and the writer returns false.
class ResultFiles {
 public:
  explicit ResultFiles(Console& console, std::filesystem::path folder = {})
      : console_(console), folder_(std::move(folder)) {}

  // Opens the files for IZP = INT(ZP) in table order and writes their headers; none is
  // truncated unless all of them can be written.
  bool writeHeaders(const RunDescription& run);
  // Appends the line of thickness T to every open file, then handles the page break; every
  // line is on disk when this returns.
  bool writeStep(float T, const ChargeFractions& fractions, const MeanPopulations& mean, float QmIn);
  // Writes the trailers with the begin and end readings and the final energy, and closes.
  bool writeTrailers(const ClockReading& begin, const ClockReading& end, float finalEnergy);

 private:
  void writeFullTitlePage(TextFile& file, ResultFile which, const RunDescription& run);
  void writeShortTitle(TextFile& file, const RunDescription& run);
  void writeColumnBlock(TextFile& file, ResultFile which);
  // The charge labels of a file, when its electron counts all belong to the projectile.
  bool hasChargeLabels(ResultFile which) const;
  void writeChargeLabels(TextFile& file, ResultFile which);
  void writeHeading(TextFile& file, ResultFile which);
  // Whether every file of the run can be written, checked before any is truncated.
  bool allWritable();
  bool failWrite(ResultFile which);

  Console& console_;
  std::filesystem::path folder_;
  std::array<TextFile, kResultFiles> files_;
  int32_t IZP_ = 0;
  int32_t fullReport_ = 1;
  int32_t linesPerPage_ = 64;
  int32_t linesLeft_ = 0;
};

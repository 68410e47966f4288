/*
 * Translates the calculation's observer calls into console lines and result-file writes. The start
 * record of crossSections fixes the begin time, which later refresh lines, the elapsed time and
 * the file trailers use, so it has to arrive before them. A failed file write is passed back as
 * false, which stops the calculation.
 */
#include "driver/classic_report.h"

#include "kinetics/kinematics.h"

ClassicReport::ClassicReport(Console& console, const Clock& clock, const RunParameters& params,
                             const CrossSectionSet& reviewed, const std::filesystem::path& folder)
    : console_(console), clock_(clock), params_(params), reviewed_(reviewed), files_(console, folder) {}

bool ClassicReport::started() {
  // The full report's first page is completed with blank lines, two fewer when the adjusted
  // cross sections take their line.
  const bool adjusted = adjustedByUser(reviewed_);
  // 55 is the number of title-page lines before the filler. At 64 lines per page this leaves 9
  // blank lines, or 7 when the adjustment note adds an empty line and its text.
  const int32_t fillerLines = params_.linesPerPage - 55 - (adjusted ? 2 : 0);
  return files_.writeHeaders({params_, params_.energy, kinematics(params_.energy).v, adjusted, fillerLines,
                              clock_.today(), reviewed_});
}

bool ClassicReport::crossSections(const CrossSectionRecord& record) {
  if (record.atStart) {
    begin_ = clock_.now();
    beginSeconds_ = secondsOfDay(begin_);
    console_.write("(2X,'begin time =',2X,I2,' h ',I2,' mn ',I2,' s')", {begin_.hours, begin_.minutes, begin_.seconds});
  } else {
    writeElapsed("(2X,'restart integration ...','(elapsed time=',2X,I2,' h ',I2,' mn ',F5.2,' s)')", clock_.now());
  }
  return true;
}

bool ClassicReport::step(const StepRecord& record) {
  // The files come first: if a row cannot be written, the console does not announce that thickness
  // as achieved.
  if (!files_.writeStep(record.thickness, record.fractions, record.mean, record.QmIn)) return false;
  console_.write("(2X,'achieved thickness=',F9.2,4X,'(iteration # for ','this step=',I5,')')",
                 {record.thickness, record.steps});
  // The step's console lines (with those of a refresh before it) go out together.
  console_.flush();
  return true;
}

bool ClassicReport::finished(const CalculationEnd& end) {
  // One reading serves the end time, the elapsed time and the trailers, so the three agree.
  const ClockReading reading = clock_.now();
  console_.write("(4X,'end time =',2X,I2,' h ',I2,' mn ',I2,' s')", {reading.hours, reading.minutes, reading.seconds});
  writeElapsed("(1X,'elapsed time=',2X,I2,' h ',I2,' mn ',F5.2,' s')", reading);
  console_.write("(35X,'final energy :',1X,G10.5,'(MeV/u)')", {end.finalEnergy});
  return files_.writeTrailers(begin_, reading, end.finalEnergy);
}

void ClassicReport::writeElapsed(std::string_view format, const ClockReading& reading) {
  const ElapsedTime elapsed = elapsedSince(beginSeconds_, reading);
  console_.write(format, {elapsed.hours, elapsed.minutes, elapsed.seconds});
}

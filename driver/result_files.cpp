/*
 * Writes the result tables in parallel: a header in each file, one row per file for each
 * thickness, then trailers. writeHeaders must come first, because it stores the projectile number
 * and page settings and opens the files that the later calls write to. The full report has a title
 * page and repeats the column block on each page; the short one has a compact title and repeats
 * the headings once, at the foot. The first file that fails is named on the console and the method
 * returns false.
 */
#include "driver/result_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Indexed by ResultFile, so the order must follow its enumerators. Each name is padded to 14
// characters, the width of the A14 field on the full title page.
constexpr std::array<const char*, kResultFiles> kPaddedNames = {
    "KOR06.PRN     ", "KOR713.PRN    ", "KOR1420.PRN   ", "KOR2128.PRN   ", "KORPIED.PRN   ", "POPMEAN.PRN   "};

constexpr const char* kStars = "(80('*'))";

// The name on disk: the padded name without its trailing blanks.
std::string diskName(ResultFile file) {
  // The last non-blank of "KOR06.PRN     " is at index 8, so everything from index 9 on is erased.
  std::string name = kPaddedNames[file];
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// The boxed block-letter title of the full report: 15 lines, 66 columns wide.
void writeTitleBox(TextFile& file) {
  file.write(kStars);
  file.write("()");
  file.write("(17X,49('*'))");
  file.write("(17X,'*',47X,'*')");
  file.write("(17X,'*',4X,'*  *   ***   ****   *   *  *****  *    ',4X,'*')");
  file.write("(17X,'*',4X,'* *   *   *  *   *  *   *  *      *    ',4X,'*')");
  file.write("(17X,'*',4X,'**    *   *  *   *  *   *  *      *    ',4X,'*')");
  file.write("(17X,'*',4X,'*     *   *  ****   *   *  ****   *    ',4X,'*')");
  file.write("(17X,'*',4X,'**    *   *  * *     * *   *      *    ',4X,'*')");
  file.write("(17X,'*',4X,'* *   *   *  *  *    * *   *      *    ',4X,'*')");
  file.write("(17X,'*',4X,'*  *   ***   *   *    *    *****  *****',4X,'*')");
  file.write("(17X,'*',47X,'*')");
  file.write("(17X,49('*'))");
  file.write("()");
  file.write("()");
}

// The 37 reference cross sections of the full report (all but 3p→3d), in stored order.
void writeReferenceTable(TextFile& file, const CrossSectionSet& set) {
  const auto& r = set.reference;
  // The values are matched to the G9.3 fields purely by position, so the format and the list must
  // change together. The indices run: 0–5 capture, 6–11 REC, 12–17 ionization, 18–23 excitation to
  // n>3, 24–28 from 1s, 29–31 from 2s, 32–34 from 2p, 35–36 intrashell.
  file.write(
      "(/13X,54('-')/13X,'Reference (\"hydrogenic\") cross sections in 10E-20 cm²:'/13X,54('-')//"
      "2X,'CAPTURE TO:',2X,'( substates of fully stripped ions, MEC only )'/"
      "21X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'REC TO:',6X,'(will be added to previous cross sections)'/"
      "21X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3//"
      "13X,'Ionization and excitation of hydrogenlike projectile,'/"
      "12X,'corrected for \"saturation\" and screening + antiscreening'//"
      "2X,'IONIZATION OF:',5X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/"
      "21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'EXCITATION to n>3 OF: (will be added to previous cross sections)'/"
      "21X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3//"
      "2X,'1s EXCITATION TO:',2X,'2s =',G9.3,2X,'2p =',G9.3/21X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'2s EXCITATION TO:',2X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'2p EXCITATION TO:',2X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3//"
      "2X,'INTRASHELL EXCITATION:',3X,'2s to 2p =',G9.3,2X,'3s to 3p =',G9.3)",
      {r[0],  r[1],  r[2],  r[3],  r[4],  r[5],  r[6],  r[7],  r[8],  r[9],  r[10], r[11], r[12],
       r[13], r[14], r[15], r[16], r[17], r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25],
       r[26], r[27], r[28], r[29], r[30], r[31], r[32], r[33], r[34], r[35], r[36]});
}

// The first 25 working cross sections of the short report (before their conversion into rate
// constants): capture, ionization and the excitations but 3p→3d.
void writeWorkingTable(TextFile& file, const CrossSectionSet& set) {
  const auto& c = set.capture;
  const auto& i = set.ionization;
  const auto& x = set.excitation;
  // Again matched by position: six capture values, six ionization values, then 13 excitations, of
  // which x[0]–x[4] start from 1s, x[5]–x[7] from 2s, x[8]–x[10] from 2p, and x[11] and x[12] are
  // the intrashell pair.
  file.write(
      "(2X,'Reference (\"hydrogenic\") cross sections in 10E-20 cm²:'/"
      "2X,'CAPTURE (MEC+REC) TO:',2X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/"
      "25X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'IONIZATION OF:',9X,'1s =',G9.3,2X,'2s =',G9.3,2X,'2p =',G9.3/"
      "25X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'1s EXCITATION TO:',6X,'2s =',G9.3,2X,'2p =',G9.3/"
      "25X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'2s EXCITATION TO:',6X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'2p EXCITATION TO:',6X,'3s =',G9.3,2X,'3p =',G9.3,2X,'3d =',G9.3/"
      "2X,'INTRASHELL EXCITATION:',2X,'2s to 2p =',G9.3,2X,'3s to 3p =',G9.3)",
      {c[0], c[1], c[2], c[3], c[4], c[5], i[0], i[1], i[2], i[3], i[4], i[5], x[0],
       x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12]});
}

void writeTimeLines(TextFile& file, const ClockReading& begin, const ClockReading& end, float finalEnergy) {
  file.write("(2X,'begin time =',2X,I2,' h ',I2,' mn ',I2,' s')", {begin.hours, begin.minutes, begin.seconds});
  file.write("(4X,'end time =',2X,I2,' h ',I2,' mn ',I2,' s')", {end.hours, end.minutes, end.seconds});
  file.write("(35X,'final energy :',1X,G10.5,'(MeV/u)')", {finalEnergy});
}

}  // namespace

const char* resultFileName(ResultFile file) { return kPaddedNames[file]; }

// These two tables start at 14 and 21 electrons, more than a lighter projectile can hold. With IZP
// = 18 five files exist, all but KOR2128.PRN.
bool resultFileExists(ResultFile file, int32_t IZP) {
  if (file == kKor1420) return IZP >= 14;
  if (file == kKor2128) return IZP >= 21;
  return true;
}

bool ResultFiles::writeHeaders(const RunDescription& run) {
  // Stored before anything else because allWritable and the later steps and trailers depend on
  // them.
  IZP_ = static_cast<int32_t>(run.params.projectileZ);
  fullReport_ = run.params.fullReport;
  linesPerPage_ = run.params.linesPerPage;
  // All files are probed before the first header is written, so one that cannot be opened refuses
  // the run before the others are touched by a header.
  if (!allWritable()) return false;
  for (int32_t f = 0; f < kResultFiles; ++f) {
    const auto which = static_cast<ResultFile>(f);
    if (!resultFileExists(which, IZP_)) continue;
    TextFile& file = files_[f];
    if (!file.open((folder_ / diskName(which)).string())) {
      console_.writeFree({" cannot open result file ", diskName(which)});
      return false;
    }
    if (fullReport_ == 1) {
      writeFullTitlePage(file, which, run);
    } else {
      writeShortTitle(file, run);
    }
    writeColumnBlock(file, which);
    // Flushed here so that a write problem shows before the calculation starts.
    if (!file.flush()) return failWrite(which);
  }
  // The column block takes 4 lines of each page. With 64 lines per page, 60 rows follow it.
  linesLeft_ = linesPerPage_ - 4;
  return true;
}

void ResultFiles::writeFullTitlePage(TextFile& file, ResultFile which, const RunDescription& run) {
  const RunParameters& p = run.params;
  file.write("(2X,I2.2,'/',I2.2,'/',I4,47X,'HALD-VIR',2X,'KMW 03/97')", {run.date.month, run.date.day, run.date.year});
  file.write("(/33X,A14/)", {resultFileName(which)});
  writeTitleBox(file);
  file.write(
      "(2X,'PROJECTILE: atomic number=',F4.0,2X,'incident charge=',F4.0,2X,'atomic mass=',F4.0/"
      "16X,'incident energy=',F8.3,' MeV/u',2X,'velocity=',F8.3,' (au)'//"
      "6X,'TARGET: atomic number=',F4.0,2X,'atomic mass=',F4.0,2X,'density=',F6.3,' g/cm3'/)",
      {p.projectileZ, p.projectileCharge, p.projectileMass, run.energy, run.velocity, p.targetZ, p.targetMass,
       p.targetDensity});
  file.write("(15X,'relative error=',G11.4,3X,'absolute=',G11.4/)", {p.erel, p.erabs});
  // Both branches print two lines, so the page length, and with it the filler count, does not
  // depend on the stopping correction.
  if (p.stoppingCorrection == 0) {
    file.write("(26X,'No stopping power correction'/26X,28('-'))");
  } else {
    file.write("(11X,'Energy loss: S1=',F8.3,'MeV/mg/cm² at E1=',F8.3,'MeV/u'/"
               "19X,'and: S2=',F8.3,'MeV/mg/cm² at E2=',F8.3,'MeV/u')",
               {p.S1, p.E1, p.S2, p.E2});
  }
  writeReferenceTable(file, run.crossSections);
  if (run.adjustedByUser) file.write("(/16X,'** CROSS SECTIONS HAVE BEEN ADJUSTED BY USER **')");
  // The filler completes the title page, so that the column block written next opens a new one. A
  // count of zero or less writes nothing.
  for (int32_t i = 0; i < run.fillerLines; ++i) file.writeFree({" "});
}

void ResultFiles::writeShortTitle(TextFile& file, const RunDescription& run) {
  const RunParameters& p = run.params;
  file.write("(2X,I2.2,'/',I2.2,'/',I4,21X,'KORVEL',20X,'HALD-VIR',2X,'KMW 06/95')",
             {run.date.month, run.date.day, run.date.year});
  file.write(kStars);
  file.write(
      "(2X,'PROJECTILE: atomic number=',F4.0,2X,'incident charge=',F4.0,2X,'atomic mass=',F4.0/"
      "12X,'incident energy=',F8.3,' MeV/u',2X,'velocity=',F8.3,' (au)'/"
      "6X,'TARGET: atomic number=',F4.0,2X,'atomic mass=',F4.0,2X,'density=',F6.3,' g/cm3')",
      {p.projectileZ, p.projectileCharge, p.projectileMass, run.energy, run.velocity, p.targetZ, p.targetMass,
       p.targetDensity});
  file.write("(2X,'relative error=',G11.4,3X,'absolute=',G11.4)", {p.erel, p.erabs});
  if (p.stoppingCorrection == 0) {
    file.write("(2X,'No stopping power correction'/)");
  } else {
    file.write("(2X,'Energy loss: S1=',F8.3,'MeV/mg/cm² at E1=',F8.3,'MeV/u'/"
               "10X,'and: S2=',F8.3,'MeV/mg/cm² at E2=',F8.3,'MeV/u')",
               {p.S1, p.E1, p.S2, p.E2});
  }
  // Unlike the full report, this table shows capture as the sum of MEC and REC.
  writeWorkingTable(file, run.crossSections);
}

void ResultFiles::writeHeading(TextFile& file, ResultFile which) {
  switch (which) {
    case kKor06:
      file.write("('Tar.thick.    0e-       1e-       2e-       3e-       4e-       5e-       6e-')");
      break;
    case kKor713:
      file.write("('Tar.thick.    7e-       8e-       9e-       10e-      11e-      12e-      13e-')");
      break;
    case kKor1420:
      file.write("('Tar.thick.    14e-      15e-      16e-      17e-      18e-      19e-      20e-')");
      break;
    case kKor2128:
      file.write("('Tar.thick.    21e-     22e-     23e-     24e-     25e-     26e-     27e-     28e-')");
      break;
    case kKorPied:
      file.write("('T (µg/cm²)  bare    1s     2s     2p     1s²   1s2s   1s2p  1s²2s  1s²2p    tot')");
      break;
    case kPopMean:
      file.write("('T (µg/cm²)   y1s       y2s      y2p      y3s      y3p      y3d    Qm in   Qm out')");
      break;
    // The enumerator that counts the files has no heading; it is listed so that the switch covers
    // the whole enumeration.
    case kResultFiles:
      break;
  }
}

bool ResultFiles::hasChargeLabels(ResultFile which) const {
  switch (which) {
    case kKor06: return true;
    case kKor713: return IZP_ >= 13;
    case kKor1420: return IZP_ >= 20;
    case kKor2128: return IZP_ >= 28;
    default: return false;
  }
}

// Labels of the charges IZP − first electron count, IZP − (first + 1), ...
void ResultFiles::writeChargeLabels(TextFile& file, ResultFile which) {
  // The enumerators 0 to 3 times 7 give the first electron counts 0, 7, 14 and 21. With IZP = 28,
  // KOR2128.PRN starts at 28 − 21 = 7+ and its eighth label is 0+.
  const int32_t q = IZP_ - 7 * static_cast<int32_t>(which);
  if (which == kKor2128) {
    file.write("(1X,'(µg/cm²)',8(3X,'(',I2,'+)',1X))", {q, q - 1, q - 2, q - 3, q - 4, q - 5, q - 6, q - 7});
  } else {
    file.write("(1X,'(µg/cm²) ',7(3X,'(',I2,'+)',2X))", {q, q - 1, q - 2, q - 3, q - 4, q - 5, q - 6});
  }
}

void ResultFiles::writeColumnBlock(TextFile& file, ResultFile which) {
  file.write(kStars);
  // Either way the block has four lines: charge tables put the labels or a blank line below the
  // heading, the other two put a blank line above it. The page count in writeHeaders and writeStep
  // relies on this.
  const bool chargeTable = which != kKorPied && which != kPopMean;
  if (!chargeTable) file.writeFree({" "});
  writeHeading(file, which);
  if (chargeTable) {
    if (hasChargeLabels(which)) {
      writeChargeLabels(file, which);
    } else {
      file.writeFree({" "});
    }
  }
  file.write(kStars);
}

bool ResultFiles::writeStep(float T, const ChargeFractions& fractions, const MeanPopulations& mean, float QmIn) {
  const auto& F = fractions.F;
  const auto& P = fractions.named;
  // F9.5 is just wide enough for 100.00000, the largest percentage.
  const char* const fractionLine = "(F9.2,F9.5,6(1X,F9.5))";
  files_[kKor06].write(fractionLine, {T, F[0], F[1], F[2], F[3], F[4], F[5], F[6]});
  files_[kKor713].write(fractionLine, {T, F[7], F[8], F[9], F[10], F[11], F[12], F[13]});
  // This table and the next are open only for projectiles heavy enough to need them. The other
  // four exist for every projectile and are written without a test.
  if (files_[kKor1420].isOpen()) {
    files_[kKor1420].write(fractionLine, {T, F[14], F[15], F[16], F[17], F[18], F[19], F[20]});
  }
  if (files_[kKor2128].isOpen()) {
    // Eight fractions need narrower fields than seven to stay within 80 columns: 9 + 8 + 7 × 9 =
    // 80.
    files_[kKor2128].write("(F9.2,F8.4,7(1X,F8.4))", {T, F[21], F[22], F[23], F[24], F[25], F[26], F[27], F[28]});
  }
  files_[kKorPied].write("(F9.2,10(1X,F6.2))", {T, P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7], P[8], P[9]});
  files_[kPopMean].write("(F9.2,E10.3,5(E9.3),2(1X,F7.3))",
                         {T, mean.y1s, mean.y2s, mean.y2p, mean.y3s, mean.y3p, mean.y3d, QmIn, fractions.QmOut});

  // One counter serves all files because each open file gets one row per step. At 64 lines per
  // page the 60th row brings the count to 0, and the full report then starts a new page with a
  // column block in each file.
  linesLeft_ -= 1;
  if (linesLeft_ == 0 && fullReport_ == 1) {
    for (int32_t f = 0; f < kResultFiles; ++f) {
      if (files_[f].isOpen()) writeColumnBlock(files_[f], static_cast<ResultFile>(f));
    }
    linesLeft_ = linesPerPage_ - 4;
  }
  // Flushing at each step makes a write failure stop the calculation at this thickness, not at the
  // end of the run.
  for (int32_t f = 0; f < kResultFiles; ++f) {
    if (files_[f].isOpen() && !files_[f].flush()) return failWrite(static_cast<ResultFile>(f));
  }
  return true;
}

bool ResultFiles::writeTrailers(const ClockReading& begin, const ClockReading& end, float finalEnergy) {
  for (int32_t f = 0; f < kResultFiles; ++f) {
    TextFile& file = files_[f];
    if (!file.isOpen()) continue;
    const auto which = static_cast<ResultFile>(f);
    file.write(kStars);
    // The short report does not repeat its headings between rows, so they are given again below
    // the last one. Where there are no charge labels, no blank line takes their place here.
    if (fullReport_ == 0) {
      writeHeading(file, which);
      if (hasChargeLabels(which)) writeChargeLabels(file, which);
      file.write(kStars);
    }
    writeTimeLines(file, begin, end, finalEnergy);
    // Closing can still reveal a write failure. The return then leaves the files after this one
    // without trailers.
    if (!file.close()) return failWrite(which);
  }
  return true;
}

bool ResultFiles::allWritable() {
  // Opened for writing without truncation; a file that did not exist is removed again, so
  // that a refusal leaves the folder as it was.
  std::vector<std::filesystem::path> created;
  for (int32_t f = 0; f < kResultFiles; ++f) {
    const auto which = static_cast<ResultFile>(f);
    if (!resultFileExists(which, IZP_)) continue;
    const std::filesystem::path path = folder_ / diskName(which);
    // O_EXCL makes this open succeed only if the file did not exist, which tells the files made by
    // the probe from those already there.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created.push_back(path);
    } else if (errno == EEXIST) {
      // Without O_TRUNC the probe leaves the contents of an existing file as they are.
      fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
      // Only a refusal removes the new files. After a successful probe they stay, empty, until
      // writeHeaders opens them.
      for (const std::filesystem::path& made : created) ::unlink(made.c_str());
      console_.writeFree({" cannot open result file ", diskName(which)});
      return false;
    }
    ::close(fd);
  }
  return true;
}

// Returns false so that a caller can report the failure and pass it on in one statement.
bool ResultFiles::failWrite(ResultFile which) {
  console_.writeFree({" problem writing result file ", diskName(which)});
  return false;
}

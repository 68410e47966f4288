#pragma once
// Helpers of the driver tests: a scratch working directory for in-process runs, the lines of a
// result file, a parameter file for given inputs and a fixed clock.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/clock.h"
#include "input/run_parameters.h"
#include "text/text_format.h"
#include "tests/support/program_folder.h"

// Runs a test inside a fresh temporary working directory, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-drv-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The lines of a file whose lines end with CR LF (the line ends removed).
inline std::vector<std::string> readCrLfLines(const std::filesystem::path& path) {
  const std::string text = readBytes(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A clock that always shows the same date and advances one second per reading.
class FixedClock final : public Clock {
 public:
  ClockReading now() const override {
    const int32_t second = 30 + readings_;
    ClockReading reading{14, 5 + second / 60, second % 60, 25};
    ++readings_;
    return reading;
  }
  CalendarDate today() const override { return {1997, 3, 7}; }

 private:
  mutable int32_t readings_ = 0;
};

// Writes ruziri.dat in `folder` for the record (maxThickness in mg/cm²).
inline void writeParameterLines(const RunParameters& p, const std::filesystem::path& folder = ".") {
  std::ofstream out(folder / "ruziri.dat", std::ios::binary);
  const auto put = [&out](const FormattedLines& formatted) {
    for (const std::string& line : formatted.lines) out << line << "\r\n";
  };
  put(formatLines("(4(1X,F4.0),1X,F6.2/)",
                  {p.projectileCharge, p.projectileZ, p.projectileMass, p.targetZ, p.targetMass}));
  put(formatLines("(2(1X,F8.3),1X,F9.2/)", {p.energy, p.targetDensity, p.maxThickness}));
  put(formatLines("(4(1X,F8.3),1X,I2/)", {p.E1, p.S1, p.E2, p.S2, p.stoppingCorrection}));
  put(formatLines("(2(1X,G10.3),2(1X,G11.4)/)", {p.minStep, p.maxStep, p.erel, p.erabs}));
  put(formatLines("(2(1X,I2)/)", {p.fullReport, p.linesPerPage}));
}

// A run's inputs: projectile ZP, charge and mass; target ZT, mass, density; energy (MeV/u);
// maximum thickness (mg/cm²); steps (µg/cm²) and tolerances; report settings.
inline RunParameters runInputs(float ZP, float Q, float AP, float ZT, float AT, float density, float E, float tmax) {
  RunParameters p;
  p.projectileZ = ZP;
  p.projectileCharge = Q;
  p.projectileMass = AP;
  p.targetZ = ZT;
  p.targetMass = AT;
  p.targetDensity = density;
  p.energy = E;
  p.maxThickness = tmax;
  p.minStep = 0.25f;
  p.maxStep = 1000.0f;
  p.erel = 1.0e-4f;
  p.erabs = 1.0e-7f;
  p.fullReport = 1;
  p.linesPerPage = 64;
  return p;
}

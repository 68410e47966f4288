#pragma once
// What the pictures of a run need from its output folder: the run's description, its
// equilibrium, the headlines of its warnings and the empirical mean charges from summary.json, the charge states worth a curve and the first output thickness
// from fractions.csv, and the configuration columns of configurations.csv.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A CSV table of numbers with one header line.
struct CsvTable {
  std::vector<std::string> columns;
  std::vector<std::vector<float>> rows;  // one value per column
};

// Where a curve has its largest value.
struct CurvePeak {
  float thickness = 0.0f;  // µg/cm²
  float value = 0.0f;
};

// One fitted equilibrium mean charge of summary.json's empirical formulas.
struct EmpiricalLine {
  std::string name;
  float meanCharge = 0.0f;
};

struct PlotData {
  std::string projectile;                     // element symbol
  float incidentCharge = 0.0f;
  float energy = 0.0f;                        // incident energy, MeV/u
  std::string target;                         // element symbol, formula or material; a stack's joined by " + "
  float targetThickness = 0.0f;               // mg/cm², of all layers
  std::vector<float> layerBoundaries;         // µg/cm², where a layer of a stack ends and the next begins
  bool stopping = false;                      // the energy loss was followed: energy_MeV_u is drawn
  std::optional<float> equilibriumThickness;  // µg/cm², when the run reached equilibrium
  float exitQmean = 0.0f;                     // mean charge of the exit distribution
  float firstThickness = 0.0f;                // µg/cm², the first positive output thickness
  std::vector<int32_t> chargeStates;          // charges above 1 % somewhere, in column order
  std::vector<CurvePeak> chargePeaks;         // the largest fraction of each of chargeStates
  std::vector<std::string> warnings;          // the headlines of summary.json's warnings
  std::vector<EmpiricalLine> empirical;       // the fitted equilibrium mean charges, when summary.json has them
  std::vector<std::string> configurations;    // columns of configurations.csv after the thickness (not layer)
};

// The data, or what is wrong with the folder (the file, and the column, key or line).
struct PlotDataReading {
  std::optional<PlotData> data;
  std::string error;
};

PlotDataReading readPlotData(const std::filesystem::path& folder);

// The table in `text`: LF or CR LF line ends, comma-separated fields, blank lines skipped. Empty,
// with a message naming `name` and the line, when a row is not as wide as the header or a field
// is not a number.
struct CsvReading {
  std::optional<CsvTable> table;
  std::string error;
};
CsvReading parseCsv(const std::string& text, const std::string& name);

// The whole text of a file; none when it cannot be read.
std::optional<std::string> fileText(const std::filesystem::path& path);

// The fields of a CSV line: separated by commas, a field in double quotes may hold commas and
// doubled quotes.
std::vector<std::string> csvFields(const std::string& line);

// The charge of a fraction column ("q18" -> 18, "q-2" -> -2); none for any other column.
std::optional<int32_t> chargeOfColumn(const std::string& column);

#pragma once
// The machine tables of a run folder: fractions.csv, configurations.csv, populations.csv and
// cross_sections.csv. UTF-8, LF line ends, one header line that names every column with its
// unit, one row per output thickness (per cross-section refresh for cross_sections.csv), each
// number with the shortest digits that read back as exactly the float of the calculation.
//
// fractions.csv: thickness_ug_cm2, energy_MeV_u, one column per charge state from ZP down to
//   max(0, ZP − 28) named qZP … (percent), qmean_in, qmean_out, width (standard deviation of the
//   charge after the target), stopping_MeV_per_mg_cm2 (the stopping power the calculation used at
//   the row's energy, 0 when the energy loss is not followed);
// configurations.csv: thickness_ug_cm2, energy_MeV_u, bare, 1s, 2s, 2p, 1s2, 1s2s, 1s2p,
//   1s2_2s, 1s2_2p, sum (percent; 1s2 is 1s²);
// populations.csv: thickness_ug_cm2, energy_MeV_u, y1s, y2s, y2p, y3s, y3p, y3d (electrons);
// cross_sections.csv: thickness_ug_cm2, energy_MeV_u, qmean, then the 38 reference entries in
//   10⁻²⁰ cm² (mec_1s_1e-20cm2 … exc_3p_3d_1e-20cm2).
// A stack of several layers adds a last column `layer` (from 1) to every table; the thickness
// is counted from the entrance of the first layer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "case/problem.h"
#include "analysis/run_records.h"

enum RunTable { kFractionsTable, kConfigurationsTable, kPopulationsTable, kCrossSectionsTable, kRunTables };

// The columns of configurations.csv and populations.csv after thickness and energy.
extern const std::array<const char*, kNamedTotal + 1> kConfigurationColumns;
extern const std::array<const char*, 6> kPopulationColumns;

// The file name of a table in the run folder.
const char* runTableName(RunTable table);

// The width column of fractions.csv: the standard deviation of the exit charge, as a float.
float tableWidth(const ThicknessRow& row, int32_t ZP);

// The name a file of a run has while the run goes on, and keeps when the run does not complete:
// "fractions.csv.incomplete".
std::string incompleteName(const std::string& name);

// The four tables of one run, written under their incomplete names as the run goes and renamed
// to their own names when it completes, so that a table under its own name is always whole.
// The lines are buffered; a run that stops early leaves its rows up to the last output
// thickness in the incomplete files once they are closed.
class RunTables {
 public:
  // Creates the four incomplete files in the existing `folder` and writes their headers, with
  // the layer column when `layered`.
  std::optional<Problem> open(const std::filesystem::path& folder, int32_t ZP, bool layered);
  std::optional<Problem> addThickness(const ThicknessRow& row);
  std::optional<Problem> addRefresh(const RefreshRow& row);
  // Writes out and closes the incomplete files.
  std::optional<Problem> close();
  // Closes them and gives each its own name.
  std::optional<Problem> complete();

 private:
  std::optional<Problem> writeLine(RunTable table, const std::string& line);
  std::filesystem::path incompletePath(RunTable table) const;

  std::filesystem::path folder_;
  int32_t ZP_ = 0;
  bool layered_ = false;
  std::array<std::ofstream, kRunTables> files_;
};

// The four tables of a whole run into the existing `folder` at once, from its rows: each file
// is written under a temporary name and renamed over its place, so a reader never sees half of
// one. The lines are those RunTables writes as the run goes (with the layer column when `layered`).
std::optional<Problem> writeRunTables(const std::filesystem::path& folder, int32_t ZP, bool layered,
                                      const std::vector<ThicknessRow>& rows, const std::vector<RefreshRow>& refreshes);

// Writes `text` to `path` whole: under its incomplete name first, then renamed over PATH (a file
// that cannot be written whole is removed), so a reader never finds half of it under its name.
std::optional<Problem> writeWholeFile(const std::filesystem::path& path, const std::string& text);

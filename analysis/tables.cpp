/*
 * Formats the rows of a run as four CSV tables and puts them on disk. RunTables writes them line
 * by line while rows arrive: open comes first, then the add methods, then complete. writeRunTables
 * builds the same tables in memory from finished rows, using the same header and line helpers.
 * Both routes write under an ".incomplete" name and rename afterwards, so a table gets its final
 * name only once its writing has succeeded.
 */
#include "analysis/tables.h"

#include "case/case.h"
#include "case/reference_entries.h"
#include "analysis/run_analysis.h"
#include "case/strings.h"

// Names are matched to ThicknessRow::configurations by position alone, so both must change
// together.
const std::array<const char*, kNamedTotal + 1> kConfigurationColumns = {
    "bare", "1s", "2s", "2p", "1s2", "1s2s", "1s2p", "1s2_2s", "1s2_2p", "sum"};

const std::array<const char*, 6> kPopulationColumns = {"y1s", "y2s", "y2p", "y3s", "y3p", "y3d"};

namespace {

// Indexed by RunTable, so the order must follow its enumerators.
constexpr std::array<const char*, kRunTables> kTableNames = {"fractions.csv", "configurations.csv",
                                                             "populations.csv", "cross_sections.csv"};

// A CSV line from its fields, with the line end.
class Line {
 public:
  // An empty text marks the start of the line, so the first field must not be empty or the comma
  // after it would be lost. Fields are not quoted and therefore must not contain commas or line
  // breaks.
  Line& operator<<(const std::string& field) {
    text_ += (text_.empty() ? "" : ",") + field;
    return *this;
  }
  Line& operator<<(float value) { return *this << shortestText(value); }
  Line& operator<<(int32_t value) { return *this << std::to_string(value); }
  template <typename Fields>
  Line& all(const Fields& fields) {
    for (const auto& field : fields) {
      *this << field;
    }
    return *this;
  }
  std::string text() const { return text_ + "\n"; }

 private:
  std::string text_;
};

// The column order must match what thicknessLines and refreshLine write, since nothing checks one
// against the other. The layer comes last so that the other columns keep their positions with or
// without a stack.
std::string header(RunTable table, int32_t ZP, bool layered) {
  Line line;
  line << "thickness_ug_cm2" << "energy_MeV_u";
  switch (table) {
    case kFractionsTable:
      for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
        line << "q" + std::to_string(q);
      }
      line << "qmean_in" << "qmean_out" << "width" << "stopping_MeV_per_mg_cm2";
      break;
    case kConfigurationsTable: line.all(kConfigurationColumns); break;
    case kPopulationsTable: line.all(kPopulationColumns); break;
    default: line << "qmean"; line.all(kReferenceEntryColumns); break;
  }
  if (layered) line << "layer";
  return line.text();
}

// The lines of fractions.csv, configurations.csv and populations.csv for one output thickness,
// with its layer when `layered`.
std::array<std::string, 3> thicknessLines(const ThicknessRow& row, int32_t ZP, bool layered) {
  Line fractions;
  fractions << row.thickness << row.energy;
  for (int32_t q = ZP; q >= lowestCharge(ZP); --q) {
    fractions << row.fractions[static_cast<size_t>(ZP - q)];
  }
  fractions << row.QmIn << row.QmOut << tableWidth(row, ZP) << row.stoppingPower;
  Line configurations;
  configurations << row.thickness << row.energy;
  configurations.all(row.configurations);
  Line populations;
  populations << row.thickness << row.energy;
  populations.all(row.populations);
  if (layered) {
    for (Line* line : {&fractions, &configurations, &populations}) *line << row.layer;
  }
  // Callers index this array with the RunTable values, so the order here must be that of the first
  // three enumerators.
  return {fractions.text(), configurations.text(), populations.text()};
}

std::string refreshLine(const RefreshRow& row, bool layered) {
  Line line;
  line << row.thickness << row.energy << row.meanCharge;
  line.all(row.reference);
  if (layered) line << row.layer;
  return line.text();
}

}  // namespace

const char* runTableName(RunTable table) { return kTableNames[table]; }

// Rounded to float so that the table prints short digits; the run summary takes its width from
// here too and so agrees with the CSV.
float tableWidth(const ThicknessRow& row, int32_t ZP) { return static_cast<float>(chargeMoments(row, ZP).width); }

std::string incompleteName(const std::string& name) { return name + ".incomplete"; }

std::filesystem::path RunTables::incompletePath(RunTable table) const {
  return folder_ / incompleteName(runTableName(table));
}

std::optional<Problem> RunTables::open(const std::filesystem::path& folder, int32_t ZP, bool layered) {
  folder_ = folder;
  ZP_ = ZP;
  layered_ = layered;
  for (int32_t t = 0; t < kRunTables; ++t) {
    const RunTable table = static_cast<RunTable>(t);
    // A failed open is not tested here: it leaves the stream in a failed state, which writeLine
    // reports when it writes the header. Binary mode keeps "\n" line ends on every platform, and
    // trunc drops leftovers of an earlier run.
    files_[table].open(incompletePath(table), std::ios::binary | std::ios::trunc);
    if (auto problem = writeLine(table, header(table, ZP, layered))) {
      return problem;
    }
  }
  return std::nullopt;
}

std::optional<Problem> RunTables::addThickness(const ThicknessRow& row) {
  const std::array<std::string, 3> lines = thicknessLines(row, ZP_, layered_);
  for (const RunTable table : {kFractionsTable, kConfigurationsTable, kPopulationsTable}) {
    // Returns at the first failure, so the tables after it do not get this row.
    if (auto problem = writeLine(table, lines[table])) {
      return problem;
    }
  }
  return std::nullopt;
}

std::optional<Problem> RunTables::addRefresh(const RefreshRow& row) {
  return writeLine(kCrossSectionsTable, refreshLine(row, layered_));
}

// Closing flushes buffered text, so a full disk may show up only here. Every open file is closed
// even after a failure, and the first problem is the one returned. A second call finds nothing
// open and reports nothing.
std::optional<Problem> RunTables::close() {
  std::optional<Problem> problem;
  for (int32_t t = 0; t < kRunTables; ++t) {
    std::ofstream& file = files_[t];
    if (!file.is_open()) continue;
    file.close();
    if (file.fail() && !problem) {
      problem = Problem{ProblemKind::kFileProblem, incompletePath(static_cast<RunTable>(t)).string() + ": cannot be written"};
    }
  }
  return problem;
}

// Renames only after all files have closed without error; otherwise every table keeps its
// incomplete name. If a rename fails, the tables before it already have their final names.
std::optional<Problem> RunTables::complete() {
  if (std::optional<Problem> problem = close()) return problem;
  for (int32_t t = 0; t < kRunTables; ++t) {
    const RunTable table = static_cast<RunTable>(t);
    std::error_code error;
    std::filesystem::rename(incompletePath(table), folder_ / runTableName(table), error);
    if (error) {
      return Problem{ProblemKind::kFileProblem,
                     incompletePath(table).string() + ": cannot be renamed to " + runTableName(table) + " (" +
                         error.message() + ")"};
    }
  }
  return std::nullopt;
}

std::optional<Problem> RunTables::writeLine(RunTable table, const std::string& line) {
  std::ofstream& file = files_[table];
  file << line;
  if (!file) {
    return Problem{ProblemKind::kFileProblem, incompletePath(table).string() + ": cannot be written"};
  }
  return std::nullopt;
}

// Every table gets its header even when there are no rows. The files are written one after
// another, so a failure leaves the earlier ones in place.
std::optional<Problem> writeRunTables(const std::filesystem::path& folder, int32_t ZP, bool layered,
                                      const std::vector<ThicknessRow>& rows, const std::vector<RefreshRow>& refreshes) {
  std::array<std::string, kRunTables> texts;
  for (int32_t t = 0; t < kRunTables; ++t) {
    texts[static_cast<size_t>(t)] = header(static_cast<RunTable>(t), ZP, layered);
  }
  for (const ThicknessRow& row : rows) {
    const std::array<std::string, 3> lines = thicknessLines(row, ZP, layered);
    for (const RunTable table : {kFractionsTable, kConfigurationsTable, kPopulationsTable}) {
      texts[table] += lines[table];
    }
  }
  for (const RefreshRow& row : refreshes) {
    texts[kCrossSectionsTable] += refreshLine(row, layered);
  }
  for (int32_t t = 0; t < kRunTables; ++t) {
    const RunTable table = static_cast<RunTable>(t);
    if (auto problem = writeWholeFile(folder / runTableName(table), texts[table])) {
      return problem;
    }
  }
  return std::nullopt;
}

std::optional<Problem> writeWholeFile(const std::filesystem::path& path, const std::string& text) {
  // The partial file lies in the same folder as the target, so the rename does not have to cross
  // file systems.
  const std::filesystem::path partial = path.parent_path() / incompleteName(path.filename().string());
  std::error_code error;
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Tested after close, so this one check covers a failed open, write or final flush.
    if (file.fail()) {
      std::filesystem::remove(partial, error);
      return Problem{ProblemKind::kFileProblem, path.string() + ": cannot be written"};
    }
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    // The reason is saved first because the removal below reuses and overwrites the error code.
    const std::string reason = error.message();
    std::filesystem::remove(partial, error);
    return Problem{ProblemKind::kFileProblem, path.string() + ": cannot be written (" + reason + ")"};
  }
  return std::nullopt;
}

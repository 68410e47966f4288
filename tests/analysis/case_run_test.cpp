#include "analysis/case_run.h"

#include <gtest/gtest.h>

#include "analysis/tables.h"
#include "tests/support/outcome.h"
#include "tests/support/program_folder.h"

namespace {

class CaseRuns : public ProgramFolder {
 protected:
  CaseRuns() : ProgramFolder("korvel-case-run-") {}

  // Kr26+ at 20 MeV/u through 50 µg/cm² of carbon: a few dozen output thicknesses.
  static CaseInputs krypton() {
    CaseSettings settings;
    settings.projectile.element = Given<std::string>{"Kr", "test"};
    settings.charge = Given<int32_t>{26, "test"};
    settings.energy = Given<float>{20.0f, "test"};
    settings.target.element = Given<std::string>{"C", "test"};
    settings.target.thickness = Given<QuantityValue>{{QuantityKind::kArealDensity, 0.05}, "test"};
    return std::get<CaseInputs>(resolveCase(settings));
  }
};

// Without a folder nothing is written, and the rows, the refreshes and the summary are those of
// the run into a folder; the whole tables from the rows are the bytes of the streamed ones.
TEST_F(CaseRuns, AFolderlessRunKeepsTheRowsOfARunIntoAFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::create_directories(folder_ / "cwd");
  std::filesystem::current_path(folder_ / "cwd");
  const CaseRun inMemory = calculateCase(krypton(), CaseRunSettings{});
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "cwd"));

  CaseRunSettings intoFolder;
  intoFolder.folder = folder_ / "streamed";
  std::filesystem::create_directories(intoFolder.folder);
  const CaseRun streamed = calculateCase(krypton(), intoFolder);
  ASSERT_EQ(inMemory.outcome.status, CalculationStatus::Completed);
  ASSERT_FALSE(inMemory.problem.has_value());
  ASSERT_TRUE(inMemory.summary.has_value());
  EXPECT_EQ(summaryJson(*inMemory.summary), summaryJson(*streamed.summary));
  ASSERT_EQ(inMemory.rows.size(), streamed.rows.size());
  EXPECT_EQ(inMemory.refreshes.size(), streamed.refreshes.size());

  std::filesystem::create_directories(folder_ / "whole");
  ASSERT_EQ(writeRunTables(folder_ / "whole", 36, false, inMemory.rows, inMemory.refreshes), std::nullopt);
  for (int32_t t = 0; t < kRunTables; ++t) {
    const char* name = runTableName(static_cast<RunTable>(t));
    EXPECT_EQ(readBytes(folder_ / "whole" / name), readBytes(intoFolder.folder / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "whole" / "fractions.csv.incomplete"));
}

// An interruption stops the run at the output thickness where it is asked for, and is told
// apart from a file that could not be written.
TEST_F(CaseRuns, AnInterruptedRunStopsAtItsOutputThicknessAndSaysSo) {
  int asked = 0;
  CaseRunSettings settings;
  settings.interrupt = [&asked] { return ++asked == 3; };
  const CaseRun run = calculateCase(krypton(), settings);
  EXPECT_TRUE(run.interrupted);
  EXPECT_FALSE(run.problem.has_value());
  EXPECT_FALSE(run.summary.has_value());
  EXPECT_EQ(run.rows.size(), 3u);
  EXPECT_NE(run.outcome.status, CalculationStatus::Completed);

  settings.folder = folder_ / "missing";
  settings.interrupt = nullptr;
  const CaseRun failed = calculateCase(krypton(), settings);
  EXPECT_FALSE(failed.interrupted);
  ASSERT_TRUE(failed.problem.has_value());
  EXPECT_EQ(failed.problem->kind, ProblemKind::kFileProblem);
}

}  // namespace

/*
 * Writes a run's tables from hand-made rows and compares the CSV text byte for byte with what is
 * expected. Thickness rows feed the fractions, configurations and populations tables, refresh rows
 * the cross sections. The calls go in the order open, add rows, complete, and the final file names
 * can be read after the last of these. Each call returns an optional problem, so std::nullopt
 * means success.
 */
#include "analysis/tables.h"

#include <gtest/gtest.h>

#include "tests/support/run_fixtures.h"
#include "tests/support/program_folder.h"

namespace {

class Tables : public ProgramFolder {
 protected:
  Tables() : ProgramFolder("korvel-cli-tables-") {}
  // Reads by the final name, so a test has to call complete() first.
  std::string table(const char* name) const { return readBytes(folder_ / name); }
};

// A lithium run (charges 3 to 0): two output thicknesses and one refresh, with values whose
// shortest digits are easy to get wrong.
TEST_F(Tables, WriteOneHeaderLineAndTheShortestDigitsOfEveryFloat) {
  RunTables tables;
  ASSERT_EQ(tables.open(folder_, 3, false), std::nullopt);
  // Each pair is a charge and its percentage; q0 is left out and is written as 0. The mean is
  // 0.1·3 + 0.6·2 + 0.3·1 = 1.8, and the variance 0.1·1.44 + 0.6·0.04 + 0.3·0.64 = 0.36 gives the
  // expected width of 0.6.
  ThicknessRow first = rowWith(3, 0.1f, {{3, 10.0f}, {2, 60.0f}, {1, 30.0f}});
  first.QmIn = 1.75f;
  first.QmOut = 1.8f;
  // The tenth entry lands in the sum column: 10 + 0.1 + 1e-7 + 33.333332 is 43.4333 to the digits
  // given.
  first.configurations = {10.0f, 0.1f, 1e-7f, 33.333332f, 0, 0, 0, 0, 0, 43.4333f};
  // 0.30000001f and 0.3f are the same float, so the shortest text that reads back to it is 0.3.
  first.populations = {1.9f, 1e-7f, 0.30000001f, 0, 0, 2.5e-12f};
  // With one charge at 100 % the width is 0.
  ThicknessRow second = rowWith(3, 1234.5677f, {{2, 100.0f}});
  second.energy = 9.87654f;
  second.QmIn = 2.0f;
  second.QmOut = 2.0f;
  second.stoppingPower = 0.1f;
  RefreshRow refresh;
  refresh.thickness = 0.0f;
  refresh.energy = 10.0f;
  refresh.meanCharge = 2.5f;
  // Entry n holds n/2, so a swapped or missing column shows in the expected row: the 38th and last
  // value is 37/2 = 18.5. Halves are exact in binary.
  for (size_t entry = 0; entry < refresh.reference.size(); ++entry) {
    refresh.reference[entry] = 0.5f * static_cast<float>(entry);
  }
  refresh.reference[0] = 123456.79f;
  ASSERT_EQ(tables.addRefresh(refresh), std::nullopt);
  ASSERT_EQ(tables.addThickness(first), std::nullopt);
  ASSERT_EQ(tables.addThickness(second), std::nullopt);
  // Under their incomplete names until the run completes.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "fractions.csv"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "fractions.csv.incomplete"));
  ASSERT_EQ(tables.complete(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "fractions.csv.incomplete"));

  EXPECT_EQ(table("fractions.csv"),
            "thickness_ug_cm2,energy_MeV_u,q3,q2,q1,q0,qmean_in,qmean_out,width,stopping_MeV_per_mg_cm2\n"
            "0.1,10,10,60,30,0,1.75,1.8,0.6,0\n"
            "1234.5677,9.87654,0,100,0,0,2,2,0,0.1\n");
  EXPECT_EQ(table("configurations.csv"),
            "thickness_ug_cm2,energy_MeV_u,bare,1s,2s,2p,1s2,1s2s,1s2p,1s2_2s,1s2_2p,sum\n"
            "0.1,10,10,0.1,1e-07,33.333332,0,0,0,0,0,43.4333\n"
            "1234.5677,9.87654,0,0,0,0,0,0,0,0,0,0\n");
  EXPECT_EQ(table("populations.csv"),
            "thickness_ug_cm2,energy_MeV_u,y1s,y2s,y2p,y3s,y3p,y3d\n"
            "0.1,10,1.9,1e-07,0.3,0,0,2.5e-12\n"
            "1234.5677,9.87654,0,0,0,0,0,0\n");
  EXPECT_EQ(table("cross_sections.csv"),
            "thickness_ug_cm2,energy_MeV_u,qmean,"
            "mec_1s_1e-20cm2,mec_2s_1e-20cm2,mec_2p_1e-20cm2,mec_3s_1e-20cm2,mec_3p_1e-20cm2,mec_3d_1e-20cm2,"
            "rec_1s_1e-20cm2,rec_2s_1e-20cm2,rec_2p_1e-20cm2,rec_3s_1e-20cm2,rec_3p_1e-20cm2,rec_3d_1e-20cm2,"
            "ion_1s_1e-20cm2,ion_2s_1e-20cm2,ion_2p_1e-20cm2,ion_3s_1e-20cm2,ion_3p_1e-20cm2,ion_3d_1e-20cm2,"
            "exc_1s_n4_1e-20cm2,exc_2s_n4_1e-20cm2,exc_2p_n4_1e-20cm2,exc_3s_n4_1e-20cm2,exc_3p_n4_1e-20cm2,"
            "exc_3d_n4_1e-20cm2,exc_1s_2s_1e-20cm2,exc_1s_2p_1e-20cm2,exc_1s_3s_1e-20cm2,exc_1s_3p_1e-20cm2,"
            "exc_1s_3d_1e-20cm2,exc_2s_3s_1e-20cm2,exc_2s_3p_1e-20cm2,exc_2s_3d_1e-20cm2,exc_2p_3s_1e-20cm2,"
            "exc_2p_3p_1e-20cm2,exc_2p_3d_1e-20cm2,exc_2s_2p_1e-20cm2,exc_3s_3p_1e-20cm2,exc_3p_3d_1e-20cm2\n"
            "0,10,2.5,123456.79,0.5,1,1.5,2,2.5,3,3.5,4,4.5,5,5.5,6,6.5,7,7.5,8,8.5,9,9.5,10,10.5,11,11.5,12,12.5,"
            "13,13.5,14,14.5,15,15.5,16,16.5,17,17.5,18,18.5\n");
}

// A heavy projectile has 29 charge columns, from ZP down to ZP − 28.
TEST_F(Tables, FractionColumnsGoFromZPDownTo28Electrons) {
  RunTables tables;
  // No row is added, so the completed file holds its header line alone.
  ASSERT_EQ(tables.open(folder_, 92, false), std::nullopt);
  ASSERT_EQ(tables.complete(), std::nullopt);
  std::string expected = "thickness_ug_cm2,energy_MeV_u";
  for (int q = 92; q >= 64; --q) {
    expected += ",q" + std::to_string(q);
  }
  EXPECT_EQ(table("fractions.csv"), expected + ",qmean_in,qmean_out,width,stopping_MeV_per_mg_cm2\n");
}

TEST_F(Tables, AFolderThatIsNotThereIsAFileProblem) {
  RunTables tables;
  // The missing folder is not created; the problem names the .incomplete file that could not be
  // written.
  const auto problem = tables.open(folder_ / "missing", 3, false);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->kind, ProblemKind::kFileProblem);
  EXPECT_EQ(problem->message, (folder_ / "missing" / "fractions.csv.incomplete").string() + ": cannot be written");
}

}  // namespace

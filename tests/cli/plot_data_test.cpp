/*
 * Checks what readPlotData takes from a run's summary.json, fractions.csv and configurations.csv,
 * and the messages it gives when one of them is faulty. The folder tests start from the files of
 * the fixture, change them with edit, writeBytes or a removal, and then read the folder again. A
 * reading holds either data or an error text, so each test asserts the data before it dereferences
 * them. The last two tests feed the CSV parser and the charge column names directly, without a
 * folder.
 */
#include "cli/plot_data.h"

#include <gtest/gtest.h>

#include "run_folder_fixture.h"

namespace {

class PlotDataOfFolder : public RunFolder {};

}  // namespace

TEST_F(PlotDataOfFolder, DescribesTheRunAndTheCurvesWorthDrawing) {
  const PlotDataReading reading = readPlotData(folder_);
  ASSERT_TRUE(reading.data) << reading.error;
  const PlotData& data = *reading.data;
  EXPECT_EQ(data.projectile, "Ar");
  EXPECT_EQ(data.incidentCharge, 10.0f);
  EXPECT_EQ(data.energy, 10.0f);
  EXPECT_EQ(data.target, "C");
  EXPECT_EQ(data.targetThickness, 3.0f);
  EXPECT_TRUE(data.stopping);
  EXPECT_EQ(data.equilibriumThickness, 2300.0f);
  // Exact comparison of floats works here because the file's decimal text and the literal round to
  // the same nearest float.
  EXPECT_EQ(data.exitQmean, 17.7637f);
  EXPECT_EQ(data.firstThickness, 0.25f);
  // Ar9+ peaks at 8.6 %; Ar8+ reaches 0.05 % and the columns of 19 to 28 electrons stay empty.
  EXPECT_EQ(data.chargeStates, (std::vector<int32_t>{18, 17, 16, 15, 14, 13, 12, 11, 10, 9}));
  // Peaks and charge states are parallel lists: index 9 is the tenth curve, Ar9+. The size is
  // asserted first so that the index is valid.
  ASSERT_EQ(data.chargePeaks.size(), data.chargeStates.size());
  EXPECT_EQ(data.chargePeaks[9].value, 8.56534f);
  ASSERT_EQ(data.empirical.size(), 2u);
  EXPECT_EQ(data.empirical[1].name, "Baron 1993, carbon foils");
  EXPECT_EQ(data.empirical[1].meanCharge, 17.2568f);
  EXPECT_TRUE(data.warnings.empty());
  // The names are the column headers of configurations.csv in file order, without the thickness
  // column.
  EXPECT_EQ(data.configurations,
            (std::vector<std::string>{"bare", "1s", "2s", "2p", "1s²", "1s2s", "1s2p", "1s²2s", "1s²2p", "sum"}));
}

TEST_F(PlotDataOfFolder, WarningsAreReadAsTheirHeadlines) {
  // The edit puts a warnings list in front of an existing key. The headline is the part of a
  // warning before its colon.
  edit("summary.json", "\"charge_states\"", "\"warnings\": [\"ZP/v = 4.33 at 11.400 MeV/u exceeds 2: capture into "
                                              "shells above n = 3 ...\"],\n  \"charge_states\"");
  const PlotDataReading reading = readPlotData(folder_);
  ASSERT_TRUE(reading.data) << reading.error;
  EXPECT_EQ(reading.data->warnings, std::vector<std::string>{"ZP/v = 4.33 at 11.400 MeV/u exceeds 2"});
}

TEST_F(PlotDataOfFolder, NullEquilibriumAndNoStoppingAreRead) {
  // A null thickness is a valid answer and gives an empty optional, whereas a missing key is an
  // error, as the table of faults below shows.
  edit("summary.json", "\"thickness_ug_cm2\": 2300", "\"thickness_ug_cm2\": null");
  edit("summary.json", "\"stopping\": {\n      \"points\": [[5, 14], [15, 7.5]]\n    }", "\"stopping\": null");
  // Without the energy loss the energy column is not needed.
  edit("fractions.csv", "energy_MeV_u", "E");
  const PlotDataReading reading = readPlotData(folder_);
  ASSERT_TRUE(reading.data) << reading.error;
  EXPECT_FALSE(reading.data->equilibriumThickness);
  EXPECT_FALSE(reading.data->stopping);
}

TEST_F(PlotDataOfFolder, AxisStartsAtTheFirstPositiveThicknessAndCurvesExceedOnePercent) {
  // A row at the entrance of the target; Ar18+ reaches 1 % but does not exceed it.
  writeBytes(folder_ / "fractions.csv",
             "thickness_ug_cm2,energy_MeV_u,q18,q17,q16,qmean_in,qmean_out,width\n"
             "0,10,0,0,100,16,16,0\n"
             "0.5,10,0.5,30,69.5,16.3,16.3,0.5\n"
             "2,9.9,1,40,59,16.4,16.4,0.5\n");
  const PlotDataReading reading = readPlotData(folder_);
  ASSERT_TRUE(reading.data) << reading.error;
  // The row at thickness 0 is passed over for the start of the axis, but its values still belong
  // to the curves.
  EXPECT_EQ(reading.data->firstThickness, 0.5f);
  // The limit is strict: q18 has a maximum of exactly 1 and is dropped, while q17 reaches 40 and
  // q16 reaches 100.
  EXPECT_EQ(reading.data->chargeStates, (std::vector<int32_t>{17, 16}));
}

TEST_F(PlotDataOfFolder, AFaultNamesTheFileAndWhatIsWrong) {
  struct Fault {
    const char* file;
    std::string from, to;  // the edit of the file; the file is removed when `from` is empty
    std::string error;
  };
  // Both paths are taken once, before the loop rebuilds the folder, so the expected messages hold
  // only as long as SetUp makes the folder at the same path again.
  const std::string summaryPath = (folder_ / "summary.json").string();
  const std::string configurationsPath = (folder_ / "configurations.csv").string();
  const std::vector<Fault> faults = {
      {"summary.json", "", "", "cannot read " + summaryPath},
      {"summary.json", "\"version\"", "version", "summary.json is not valid JSON"},
      {"summary.json", "\"Ar\"", "18", "summary.json: inputs.projectile.element is 18; expected a string"},
      {"summary.json", "\"thickness_ug_cm2\": 2300", "\"at\": 2300",
       "summary.json: equilibrium.thickness_ug_cm2 is missing; expected a number"},
      {"summary.json", "\"energy\": 10", "\"energy\": 1e300",
       "summary.json: inputs.projectile.energy is 1e+300; expected a number"},
      {"summary.json", "\"qmean\": 17.2568", "\"qmean\": \"high\"",
       "summary.json: empirical.formulas[1].qmean is \"high\"; expected a number"},
      {"fractions.csv", "qmean_in", "qin", "fractions.csv has no column qmean_in"},
      // The energy loss was followed: its column is needed.
      {"fractions.csv", "energy_MeV_u", "E", "fractions.csv has no column energy_MeV_u"},
      {"fractions.csv", ",23.9979,", ",23.99 79,", "fractions.csv line 3, column q11: '23.99 79' is not a number"},
      {"fractions.csv", "\n1,", "\n1,2\n1,", "fractions.csv line 4 has 2 fields, the header 34"},
      {"configurations.csv", "", "", "cannot read " + configurationsPath},
      {"configurations.csv", "thickness_ug_cm2,", "T,", "configurations.csv does not start with thickness_ug_cm2"},
  };
  for (const Fault& fault : faults) {
    // Every fault needs the unedited files. Without the rebuild, the summary.json removed by the
    // first fault would be missing for all that follow.
    TearDown();
    SetUp();
    if (fault.from.empty()) {
      std::filesystem::remove(folder_ / fault.file);
    } else {
      edit(fault.file, fault.from, fault.to);
    }
    const PlotDataReading reading = readPlotData(folder_);
    EXPECT_FALSE(reading.data) << fault.error;
    EXPECT_EQ(reading.error, fault.error);
  }
}

TEST(CsvTable, ReadsCrLfLinesAndSkipsBlankOnes) {
  // The carriage return must not stick to the last field or column name, and the blank line must
  // not count as a row with too few fields.
  const CsvReading reading = parseCsv("a,b\r\n1,2.5\r\n\r\n-3,4e-2\r\n", "t.csv");
  ASSERT_TRUE(reading.table) << reading.error;
  EXPECT_EQ(reading.table->columns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reading.table->rows, (std::vector<std::vector<float>>{{1.0f, 2.5f}, {-3.0f, 0.04f}}));
  EXPECT_EQ(parseCsv("", "t.csv").error, "t.csv has no header line");
}

TEST(ChargeColumns, AreQFollowedByAWholeCharge) {
  // After the q come an optional minus sign and digits up to the end of the name. A plus sign, a
  // bare q or a trailing letter gives nullopt, which keeps qmean_in from being taken for a charge.
  const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
      {"q18", 18}, {"q0", 0}, {"q-2", -2}, {"q", std::nullopt}, {"qmean_in", std::nullopt},
      {"q1a", std::nullopt}, {"x18", std::nullopt}, {"q+1", std::nullopt}};
  for (const auto& [column, charge] : cases) EXPECT_EQ(chargeOfColumn(column), charge) << column;
}

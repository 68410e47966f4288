// The scan's pictures from its scan.csv and scan.json alone: what they read, and a folder whose
// tables would put anything but numbers into a script is refused.
#include "cli/scan_plots.h"

#include <gtest/gtest.h>

#include "tests/support/program_folder.h"

namespace {

class ScanTables : public ProgramFolder {
 protected:
  ScanTables() : ProgramFolder("korvel-scan-plots-") {}
  // Writes both files together, so that a test never reads a table beside the JSON of an earlier
  // case.
  void write(const std::string& csv, const std::string& json) const {
    writeBytes(folder_ / "scan.csv", csv);
    writeBytes(folder_ / "scan.json", json);
  }
};

// Fourteen columns; the rows in the tests need as many fields, empty ones included, to get past
// the field count check.
const char* const kHeader =
    "point,energy_MeV_u,target,status,final_energy_MeV_u,qmean_out,width,equilibrium_ug_cm2,dominant_charge,"
    "dominant_fraction,empirical_qmean_lowest,empirical_qmean_highest,warnings,message\n";

// The first point has no inputs, so the fixed parameters have to come from the second one.
const char* const kJson =
    R"({"best_charge": null, "points": [{"point": 1}, {"point": 2, "inputs": {"projectile": {"element": "Ar",)"
    R"( "charge": 10, "energy": 5.0}, "target": {"element": "C", "thickness": 0.2}}}]})";

}  // namespace

TEST_F(ScanTables, GiveTheAxesTheFailedAndWarnedPointsAndTheFixedParameters) {
  // The refused row has no results, and its quoted message contains a comma that must not split
  // the field.
  write(std::string(kHeader) +
            "1,5,C,refused,,,,,,,,,,\"found 5, which leaves 31\"\n"
            "2,5,Al,ok,5,16.9,0.5,,17,60,16.1,16.3,ZP/v = 2.01 at 5.000 MeV/u exceeds 2,\n"
            "3,20,C,ok,20,17.3,0.4,120,17,70,17.2,17.3,,\n"
            "4,20,Al,ok,20,17.5,0.4,,18,55,17.3,17.4,,\n",
        kJson);
  const ScanPlotDataReading reading = readScanPlotData(folder_);
  ASSERT_TRUE(reading.data) << reading.error;
  const ScanPlotData& data = *reading.data;
  ASSERT_EQ(data.axes.size(), 2u);
  // Axis values keep the order of first appearance, which is why C precedes Al below, and the
  // refused row still contributes its 5 and C.
  EXPECT_EQ(data.axes[0].values, (std::vector<std::string>{"5", "20"}));
  EXPECT_EQ(data.axes[1].values, (std::vector<std::string>{"C", "Al"}));
  EXPECT_EQ(data.subject, "Ar^{10+}, 0.2 mg/cm^2");  // energy and target are the axes
  EXPECT_EQ(data.points, 4u);
  EXPECT_EQ(data.failed, 1u);
  EXPECT_EQ(data.outsideRange, 1u);
  // Only the third row has an equilibrium thickness, 120, and that one value is enough.
  EXPECT_TRUE(data.equilibrium);
  const std::vector<PictureScript> scripts = scanScripts(data, PictureFormat::Png, PictureSize{});
  ASSERT_EQ(scripts.size(), 2u);  // no best charge
  // A row whose status is not ok yields NaN, which gnuplot does not draw, so its empty result
  // never becomes a point.
  EXPECT_NE(scripts[0].text.find("using 'energy_MeV_u':(strcol('status') eq 'ok' ? column('qmean_out') : NaN)"),
            std::string::npos);
  EXPECT_NE(scripts[0].text.find("$ring using 1:2 with points pt 6"), std::string::npos);
  EXPECT_TRUE(data.empiricalBand);
  // Gnuplot draws the items of a plot command in order, so the band has to come first to stay
  // behind the curves.
  EXPECT_NE(scripts[0].text.find("plot $band0 using 1:2:3 with filledcurves"), std::string::npos) << "under the curves";
  EXPECT_EQ(scripts[1].text.find("$band"), std::string::npos) << "the band belongs to the mean charge";
}

TEST_F(ScanTables, ThatCannotBeReadAsAScansAreRefusedWithoutAThrow) {
  const std::pair<std::string, std::string> faults[] = {
      {std::string(kHeader) + "1,5) ; system('touch x'),C,ok,5,16.9,0.5,,17,60,,,,\n",
       "scan.csv line 2, column energy_MeV_u: '5) ; system('touch x')' is not a number"},
      {std::string(kHeader) + "1,5,C,ok\n", "scan.csv line 2 has 4 fields, the header 14"},
      {"point,voltage,status,equilibrium_ug_cm2\n1,3,ok,\n", "scan.csv: the column voltage is no axis of a scan"},
  };
  for (const auto& [csv, error] : faults) {
    // The JSON stays the readable one, so each error is due to the table alone.
    write(csv, kJson);
    EXPECT_EQ(readScanPlotData(folder_).error, error);
  }
  // Here the table is sound and the JSON has unexpected types: a number as element, a text as
  // charge and an array as target.
  write(std::string(kHeader) + "1,5,C,ok,5,16.9,0.5,,17,60,,,,\n",
        R"({"points": [{"inputs": {"projectile": {"element": 18, "charge": "ten"}, "target": []}}]})");
  const ScanPlotDataReading oddJson = readScanPlotData(folder_);
  ASSERT_TRUE(oddJson.data) << oddJson.error;
  // Odd values cost only the title, not the reading: 18 and ten are printed as they stand, and the
  // thickness that cannot be found becomes a question mark.
  EXPECT_EQ(oddJson.data->subject, "18^{ten+}, ? mg/cm^2");
}

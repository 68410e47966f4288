#pragma once
// The axes of `korvel scan`: incident energies, targets, incident charges and target
// thicknesses, each a list ("10,20,50") or a range ("10:100:10", "20:26"), from the command line
// or the case file's [scan] section; and the points they span, every combination of their values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"

enum class ScanAxisKind { kEnergy, kTarget, kCharge, kThickness };

// One axis: its values as texts (energies in MeV/u, thicknesses in mg/cm², charges, targets as
// the symbol or atomic number given) in the order of the scan.
struct ScanAxis {
  ScanAxisKind kind;
  std::vector<std::string> values;
  std::string name;  // how a point's value is named in its messages: the option ("--energy")
};

// The most points one scan may have.
inline constexpr size_t kMostScanPoints = 100000;

// The scan's axes in the order energy, target, charge, thickness, those given only. An axis of
// the command line takes the place of the same axis of the case file. Invalid input for a list
// or range that cannot be read (naming where it was given), an unknown element, a range whose
// step is not positive or whose start lies beyond its end, and a scan of more than
// kMostScanPoints points.
Outcome<std::vector<ScanAxis>> scanAxes(const ScanSettings& fromFile, const ScanSettings& fromOptions);

// The column name of an axis in scan.csv: energy_MeV_u, target, charge, thickness_mg_cm2.
const char* axisColumn(ScanAxisKind kind);

// One point: a value of every axis (index into each axis's values), numbered from 1.
struct ScanPoint {
  int32_t number = 0;
  std::vector<size_t> at;  // by axis, in the order of the axes
};

// Every combination, the first axis varying slowest.
std::vector<ScanPoint> scanPoints(const std::vector<ScanAxis>& axes);

// The settings of a point: the case's settings with the point's axis values put in their place
// as options would put them (a new target element brings its own mass and density), each named
// by its axis's name and " (scan)".
CaseSettings pointSettings(const CaseSettings& base, const std::vector<ScanAxis>& axes, const ScanPoint& point);

// The name of the point's folder, from its axis values: "E50_Au_q40_t5".
std::string pointFolderName(const std::vector<ScanAxis>& axes, const ScanPoint& point);

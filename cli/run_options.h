#pragma once
// The options of `korvel run`: the case file, the case's inputs as options (which win over the
// file), the output folder and the summary's settings.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case/case.h"
#include "case/problem.h"
#include "analysis/run_analysis.h"

struct RunOptions {
  std::string casePath;      // empty: the case is given by options alone
  std::string outputFolder;  // -o; empty: defaultOutputFolder(casePath)
  std::optional<int32_t> best;
  double equilibriumTolerance = kDefaultEquilibriumTolerance;  // percentage points
  bool quiet = false;
  std::vector<std::string> plotFormats;  // --plot png,svg,pdf
  bool force = false;                    // write into a folder that holds files korvel did not write
  std::string commandLine;               // the whole command, for the output folder's lock
  // The case's inputs as options; optionSettings turns them into settings.
  std::optional<std::string> projectile;  // element symbol or atomic number
  std::optional<std::string> target;      // element, formula or material
  std::optional<int32_t> charge;
  std::optional<float> projectileMass, energy, targetMass, density;
  std::optional<std::string> thickness, minStep, maxStep;  // a number, or a number with its unit
  std::optional<std::string> pressure;                     // with its unit
  std::optional<double> temperature;                       // K
  std::optional<float> relative, absolute;
  std::vector<float> stoppingPoints;  // E1 S1 E2 S2
  std::optional<std::string> stoppingTable;
  std::optional<std::string> stoppingModel, stoppingCharge;  // "builtin"|"off"; the model's ion charge
  std::vector<std::string> scales;  // "ENTRY NAME=FACTOR"
  std::optional<bool> classic, fullReport;
};

// Declares the options on the `run` subcommand; after parsing, `options` holds what was given.
// An empty value and a number that is not finite (nan, inf, beyond a float) are usage errors
// that name the option.
void addRunOptions(CLI::App& run, RunOptions& options);

// Refuses what no option of `app` can read: an empty value of an option that takes one, and a
// value given to a flag ("--quiet=nan"), which CLI11 would otherwise convert without a check.
void refuseUnreadableValues(CLI::App& app);

// A number option's check: a finite number that a float holds.
const CLI::Validator& finiteNumber();

// The case settings that the parsed options give, each named by its option. Invalid input for
// a scale that is not "ENTRY NAME=FACTOR" with a known entry, for a number that is not finite,
// and for a thickness, step or pressure whose unit is not one the option takes.
Outcome<QuantityValue> optionQuantity(const std::string& text, const QuantityKey& key, const std::string& name);
Outcome<CaseSettings> optionSettings(const RunOptions& options);

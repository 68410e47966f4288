#pragma once
// `korvel stopping`: the built-in model's stopping powers, range and energy after a thickness of
// an ion in a target element, compound or material, at one energy or a list or range of energies, as text or CSV.
#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <string>

struct StoppingCommandOptions {
  std::string projectile;  // symbol or atomic number
  std::string target;      // as --target of korvel run: element, formula or material
  std::string energies;            // one energy, a list 10,20,50 or a range start:stop:step (MeV/u)
  std::optional<double> projectileMass, thickness;
  std::string charge = "pierce-blann";
  bool csv = false;
};

// Declares the options on the `stopping` subcommand.
void addStoppingOptions(CLI::App& stopping, StoppingCommandOptions& options);

// The whole command: the answers on `out`, a problem on `err` with its exit status.
int stoppingCommand(const StoppingCommandOptions& options, std::ostream& out, std::ostream& err);

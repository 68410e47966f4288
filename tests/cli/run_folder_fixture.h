#pragma once
// The output folder of a small argon run (Ar10+ at 10 MeV/u through 3 mg/cm² of carbon, energy
// loss followed, equilibrium at 2300 µg/cm²), and a fresh copy of it for each test to change.
#include <filesystem>
#include <string>

#include "tests/support/program_folder.h"

inline std::filesystem::path argonRunFolder() {
  return std::filesystem::path(KORVEL_SOURCE_DIR) / "tests/cli/argon_run";
}

class RunFolder : public ProgramFolder {
 protected:
  RunFolder() : ProgramFolder("korvel-plots-") {}
  void SetUp() override {
    ProgramFolder::SetUp();
    std::filesystem::copy(argonRunFolder(), folder_);
  }

  // Replaces the first `from` in the folder's file `name` by `to`.
  void edit(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = readBytes(folder_ / name);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << name;
    writeBytes(folder_ / name, text.replace(at, from.size(), to));
  }
};

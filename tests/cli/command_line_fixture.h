#pragma once
// Runs of the built korvel with arguments in a fresh folder per test, and the rows of its CSV tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_folder.h"

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class CommandLine : public ProgramFolder {
 protected:
  CommandLine() : ProgramFolder("korvel-cli-") {}

  // korvel with `arguments` (a shell word list) in the test's folder.
  Result korvel(const std::string& arguments) const {
    const std::string command = "cd '" + folder_.string() + "' && '" KORVEL_BINARY_DIR "/korvel' " + arguments +
                                " < /dev/null > out 2> err";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(folder_ / "out"), readBytes(folder_ / "err")};
  }
};

// The lines of a CSV table split into fields.
inline std::vector<std::vector<std::string>> csvRows(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream text(readBytes(file));
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// Every file under a folder, by its path relative to the folder, with its bytes.
inline std::map<std::string, std::string> folderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] = readBytes(entry.path());
    }
  }
  return files;
}

#pragma once
// Test helpers for runs of the built programs: whole-file bytes, and a fresh working folder per
// test in which a program runs with scripted standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fixture whose folder is named after the test and the process, so that runs from several
// build folders at once cannot collide; removed after the test.
class ProgramFolder : public ::testing::Test {
 protected:
  explicit ProgramFolder(const std::string& prefix) : prefix_(prefix) {}
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              (prefix_ + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the built `program` in the folder with `answers` on standard input and expects its exit
  // status; gives its console text.
  std::string runProgram(const std::string& program, const std::string& answers, int expectedStatus = 0) const {
    writeBytes(folder_ / "answers", answers);
    const std::string command =
        "cd '" + folder_.string() + "' && '" KORVEL_BINARY_DIR "/" + program + "' < answers > console";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), expectedStatus);
    return readBytes(folder_ / "console");
  }

  std::filesystem::path folder_;

 private:
  std::string prefix_;
};

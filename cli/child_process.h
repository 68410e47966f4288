#pragma once
// Runs a program without a shell: an argument vector, its own working directory, standard input
// and output on /dev/null, standard error collected, and a time limit after which the program
// is killed, so that a program that hangs cannot hang its caller.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class ProcessEnd { Exited, Signalled, TimedOut, NotStarted };

struct ProcessResult {
  ProcessEnd end = ProcessEnd::NotStarted;
  int32_t code = 0;         // exit status, signal number, or the errno of a failed start
  std::string errorOutput;  // what the program wrote to standard error (its first 64 KiB)
};

ProcessResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory, std::chrono::milliseconds timeLimit);

// The first executable file `name` in the folders of `searchPath`, a PATH value (folders
// separated by ':'; empty entries are skipped).
std::optional<std::filesystem::path> findProgram(const std::string& name, const std::string& searchPath);

// One line saying how the program ended, for messages: "exited with status 1", "was killed by
// signal 9", "did not end within 60.0 s and was stopped", "could not be started: No such file or directory".
std::string describeEnd(const ProcessResult& result, std::chrono::milliseconds timeLimit);

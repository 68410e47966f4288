/*
 * Runs a program in a forked child under one deadline and reports how it ended. Two pipes link
 * parent and child: one carries the child's standard error, the other the errno of a failed start.
 * runProgram first waits on the start pipe, then drains standard error, and then awaitEnd reaps
 * the child or kills it. Draining comes before waiting because a child that fills the pipe would
 * block and not exit. findProgram and describeEnd serve the steps before and after: finding the
 * path and wording the result.
 */
#include "cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kErrorOutputLimit = 64 * 1024;

// Both ends of a pipe that exec closes.
struct Pipe {
  // -1 marks an end that is not open, so closing it again, or closing a pipe that was never
  // opened, does nothing.
  int read = -1;
  int write = -1;
  bool open() {
    int ends[2];
    // pipe2 sets the flag as it creates the ends, so a fork and exec in another thread cannot slip
    // in between and keep them open.
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void closeRead() { closeEnd(read); }
  void closeWrite() { closeEnd(write); }

 private:
  static void closeEnd(int& end) {
    if (end >= 0) close(end);
    end = -1;
  }
};

// In the child between fork and exec, so only async-signal-safe calls: the working directory,
// /dev/null for standard input and output, the error pipe for standard error, then the
// program. A failure sends errno through `startReport` (which a successful exec closes).
[[noreturn]] void startChild(const char* directory, char* const argv[], int errorOutput, int startReport) {
  const int devNull = open("/dev/null", O_RDWR);
  // The chain stops at the first call that fails, which leaves that call's errno for the report.
  // dup2 clears close-on-exec on the copy, so standard error survives the exec although the pipe's
  // own end does not.
  if (devNull >= 0 && chdir(directory) == 0 && dup2(devNull, STDIN_FILENO) >= 0 &&
      dup2(devNull, STDOUT_FILENO) >= 0 && dup2(errorOutput, STDERR_FILENO) >= 0) {
    // Reached after chdir, so a relative program path is resolved from the new working directory.
    // execv does not search PATH.
    execv(argv[0], argv);
  }
  const int failure = errno;
  [[maybe_unused]] const ssize_t sent = write(startReport, &failure, sizeof failure);
  // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent, whose
  // text would otherwise come out twice.
  _exit(127);
}

// The errno the child sent before exec, or 0 once exec has closed the pipe.
int startFailure(int startReport) {
  int failure = 0;
  ssize_t got = 0;
  do {
    // Blocks until the child writes or every write end is closed, so the parent must have closed
    // its own copy first.
    got = read(startReport, &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof failure) ? failure : 0;
}

int remainingMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Zero makes poll return at once; a negative timeout would make it wait without limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads standard error until the program closes it; false when the deadline comes first.
bool collectErrorOutput(int errorOutput, Clock::time_point deadline, std::string& collected) {
  char buffer[4096];
  for (;;) {
    pollfd ready{errorOutput, POLLIN, 0};
    const int polled = poll(&ready, 1, remainingMilliseconds(deadline));
    // The next round computes the remaining time afresh, so interruptions do not stretch the
    // limit.
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = read(errorOutput, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    // Past the limit the output is still read but dropped, which keeps the pipe from filling up.
    // With 65000 bytes collected there is room for 536, so a read of 4096 adds just those.
    const size_t room = kErrorOutputLimit - std::min(kErrorOutputLimit, collected.size());
    collected.append(buffer, std::min(static_cast<size_t>(got), room));
  }
}

// Waits for the child until the deadline; kills it then. The result's end and code.
void awaitEnd(pid_t child, Clock::time_point deadline, ProcessResult& result) {
  int status = 0;
  for (;;) {
    // Asked before the deadline is checked, so a child that has already ended keeps its own status
    // even when time is up.
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return;
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      // Waits without WNOHANG, as SIGKILL cannot be caught; this reaps the child so that no zombie
      // remains.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      result.end = ProcessEnd::TimedOut;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result.end = ProcessEnd::Exited;
    result.code = WEXITSTATUS(status);
  } else {
    result.end = ProcessEnd::Signalled;
    result.code = WTERMSIG(status);
  }
}

}  // namespace

ProcessResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory, std::chrono::milliseconds timeLimit) {
  // Everything the child uses is made before the fork.
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = workingDirectory.string();

  ProcessResult result;
  Pipe errorOutput, startReport;
  if (!errorOutput.open() || !startReport.open()) {
    // Taken before the closes, which may overwrite errno.
    result.code = errno;
    errorOutput.closeRead();
    errorOutput.closeWrite();
    return result;
  }
  const Clock::time_point deadline = Clock::now() + timeLimit;
  const pid_t child = fork();
  if (child == 0) startChild(directory.c_str(), argv.data(), errorOutput.write, startReport.write);
  const int forkFailure = errno;
  // The parent gives up its write ends, or neither pipe would reach end of file when the child
  // closes its own.
  errorOutput.closeWrite();
  startReport.closeWrite();
  if (child < 0) {
    result.code = forkFailure;
  } else if (const int failure = startFailure(startReport.read); failure != 0) {
    result.code = failure;
    // The child has left through _exit(127); its status is dropped, since the errno already tells
    // the cause, and end stays NotStarted.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  } else {
    // If this gives up at the deadline, awaitEnd gets the same deadline and kills a child still
    // running, so the returned flag is not needed here.
    collectErrorOutput(errorOutput.read, deadline, result.errorOutput);
    awaitEnd(child, deadline, result);
  }
  errorOutput.closeRead();
  startReport.closeRead();
  return result;
}

std::optional<std::filesystem::path> findProgram(const std::string& name, const std::string& searchPath) {
  std::istringstream folders(searchPath);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    std::error_code error;
    // The error_code overload turns an unreadable or missing folder into false instead of an
    // exception, and the search goes on.
    if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string describeEnd(const ProcessResult& result, std::chrono::milliseconds timeLimit) {
  switch (result.end) {
    case ProcessEnd::Exited:
      return "exited with status " + std::to_string(result.code);
    case ProcessEnd::Signalled:
      return "was killed by signal " + std::to_string(result.code);
    case ProcessEnd::TimedOut:
      // Tenths are cut, not rounded: 1250 ms gives "1.2".
      return "did not end within " + std::to_string(timeLimit.count() / 1000) + "." +
             std::to_string(timeLimit.count() % 1000 / 100) + " s and was stopped";
    case ProcessEnd::NotStarted:
      break;
  }
  return std::string("could not be started: ") + std::strerror(result.code);
}

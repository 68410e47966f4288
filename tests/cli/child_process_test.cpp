/*
 * Runs real programs through runProgram and checks how each way of ending is told: an exit with
 * its code, a signal, the time limit or a failed start. describeEnd then turns the same result
 * into the words a user reads. Each test works in the folder_ of its ProgramFolder, where the
 * shell helper also runs its commands. The last test starts nothing and checks findProgram on a
 * search path made of three small folders.
 */
#include "cli/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/program_folder.h"

namespace {

using namespace std::chrono_literals;

class ChildProcess : public ProgramFolder {
 protected:
  ChildProcess() : ProgramFolder("korvel-child-") {}

  ProcessResult shell(const std::string& command, std::chrono::milliseconds limit = 10s) const {
    return ::runProgram("/bin/sh", {"-c", command}, folder_, limit);
  }
};

}  // namespace

TEST_F(ChildProcess, RunsInItsFolderWithTheArgumentsAsGivenAndKeepsStandardError) {
  // An argument with a quote and a semicolon reaches the program as one word, unread by a shell.
  const ProcessResult result =
      ::runProgram("/bin/sh", {"-c", "pwd >&2; echo \"$0\" >&2; echo out; exit 3", "it's; rm -rf x"}, folder_, 10s);
  EXPECT_EQ(result.end, ProcessEnd::Exited);
  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(result.errorOutput, folder_.string() + "\nit's; rm -rf x\n");
}

TEST_F(ChildProcess, AProgramThatHangsIsStoppedAtTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  // exec puts sleep in the place of the shell, so the process that hangs is the very one
  // runProgram started.
  const ProcessResult result = shell("exec /bin/sleep 30", 200ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(result.end, ProcessEnd::TimedOut);
  EXPECT_EQ(describeEnd(result, 200ms), "did not end within 0.2 s and was stopped");
}

TEST_F(ChildProcess, SignalsAndFailedStartsAreTold) {
  // $$ is the shell's own process number, so the started program itself dies by the signal.
  const ProcessResult killed = shell("kill -9 $$");
  EXPECT_EQ(killed.end, ProcessEnd::Signalled);
  EXPECT_EQ(describeEnd(killed, 10s), "was killed by signal 9");

  const ProcessResult missing = ::runProgram(folder_ / "no-such-program", {}, folder_, 10s);
  EXPECT_EQ(missing.end, ProcessEnd::NotStarted);
  // For a program that did not start, code holds the errno value instead of an exit status.
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(describeEnd(missing, 10s), "could not be started: No such file or directory");

  // /bin/sh exists, so ENOENT can only come from the working folder.
  const ProcessResult noFolder = ::runProgram("/bin/sh", {"-c", "exit 0"}, folder_ / "no-such-folder", 10s);
  EXPECT_EQ(noFolder.end, ProcessEnd::NotStarted);
  EXPECT_EQ(noFolder.code, ENOENT);
}

TEST_F(ChildProcess, ProgramsAreFoundOnlyAsExecutableFilesOfTheSearchPath) {
  for (const char* folder : {"plain", "runnable", "folder"}) std::filesystem::create_directory(folder_ / folder);
  writeBytes(folder_ / "plain/tool", "");
  writeBytes(folder_ / "runnable/tool", "");
  chmod((folder_ / "runnable/tool").c_str(), 0755);
  std::filesystem::create_directory(folder_ / "folder/tool");
  const std::string plain = (folder_ / "plain").string();
  const std::string runnable = (folder_ / "runnable").string();
  const std::string folder = (folder_ / "folder").string();

  // The double colon adds an empty entry. A file without the executable bit, that entry and a
  // folder called tool must all be passed over before the last entry matches.
  EXPECT_EQ(findProgram("tool", plain + "::" + folder + ":" + runnable), folder_ / "runnable/tool");
  EXPECT_EQ(findProgram("tool", plain + ":" + folder), std::nullopt);
  EXPECT_EQ(findProgram("tool", ""), std::nullopt);
}

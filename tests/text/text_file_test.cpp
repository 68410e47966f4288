// Text files: every character of a line kept, CR LF line ends, code page 437 bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "text/text_file.h"

namespace {

std::string fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TextFileTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(name_); }
  // One file per test: ctest runs the tests of this fixture in parallel processes.
  const std::string name_ =
      ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prn";
};

TEST_F(TextFileTest, WritesLinesWithCarriageReturnAndLineFeed) {
  TextFile file;
  ASSERT_TRUE(file.open(name_));
  file.write("(1X,'T (µg/cm²)',F6.2/)", {0.5f});  // the leading blank is part of the file
  file.write("(A,\\)", {"open"});                 // '\' has no effect on a file
  file.writeFree({" ", 2});
  file.write("(3('-'))");
  EXPECT_TRUE(file.flush());
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(fileBytes(name_), " T (\xE6g/cm\xFD)   .50\r\n\r\nopen\r\n            2\r\n---\r\n");
}

TEST_F(TextFileTest, OpeningOverwritesAnExistingFile) {
  {
    TextFile file;
    ASSERT_TRUE(file.open(name_));
    file.write("('a long first version')");
  }  // closed by the destructor
  TextFile file;
  ASSERT_TRUE(file.open(name_));
  file.write("('b')");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(fileBytes(name_), "b\r\n");
}

TEST_F(TextFileTest, AMalformedFormatWritesNothingAndFailsTheFile) {
  TextFile file;
  ASSERT_TRUE(file.open(name_));
  file.write("('a')");
  file.write("('b',Q)");
  file.write("('c')");
  EXPECT_FALSE(file.good());
  EXPECT_FALSE(file.close());
  EXPECT_EQ(fileBytes(name_), "a\r\nc\r\n");
}

TEST_F(TextFileTest, FailuresAreReported) {
  TextFile file;
  EXPECT_FALSE(file.open(::testing::TempDir() + "no_such_directory/x.prn"));
  EXPECT_FALSE(file.isOpen());
  file.write("('lost')");
  EXPECT_FALSE(file.good());
  EXPECT_FALSE(file.flush());
  EXPECT_FALSE(file.close());
}

}  // namespace

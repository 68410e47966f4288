// Every line format written as a literal in the program sources parses without a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text/text_format.h"

namespace fs = std::filesystem;

namespace {

struct Literal {
  std::string text;  // the value of adjacent literals joined, escapes resolved
  std::string where;  // file:line of its first piece
};

char escaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    default: return c;  // \\ \" \' and the rest stand for themselves
  }
}

// The string literals of a C++ source, adjacent pieces ("ab" "cd", across lines and
// comments) joined into one value as the compiler joins them. Hexadecimal escapes are
// taken as their byte.
std::vector<Literal> stringLiterals(const std::string& source, const std::string& name) {
  std::vector<Literal> literals;
  bool joinable = false;  // only blanks and comments since the last literal ended
  int line = 1;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') ++line;
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i) - 1;
    } else if (source.compare(i, 2, "/*") == 0) {
      const size_t end = source.find("*/", i);
      for (size_t k = i; k < end; ++k) line += source[k] == '\n';
      i = end + 1;
    } else if (c == '\'') {
      // A character literal: skip it so that '"' does not open a string.
      i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
      joinable = false;
    } else if (c == '"') {
      if (!joinable) literals.push_back({"", name + ":" + std::to_string(line)});
      for (++i; source[i] != '"'; ++i) {
        if (source[i] != '\\') {
          literals.back().text += source[i];
        } else if (source[i + 1] == 'x') {
          literals.back().text += static_cast<char>(std::stoi(source.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          literals.back().text += escaped(source[++i]);
        }
      }
      joinable = true;
    } else if (c != ' ' && c != '\n' && c != '\t') {
      joinable = false;
    }
  }
  return literals;
}

// Texts of the sources that look like a format but are written as values.
const std::set<std::string> kTextsThatAreNoFormats = {
    "(fully stripped or one electron ion cross sections)",
};

TEST(FormatLiterals, EveryFormatOfTheSourcesParses) {
  int formats = 0;
  for (const char* folder : {"text", "input", "setup", "driver", "numerics", "ionization", "crosssections", "kinetics"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(KORVEL_SOURCE_DIR) / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream source;
      source << file.rdbuf();
      const std::string name = fs::relative(entry.path(), KORVEL_SOURCE_DIR).string();
      for (const Literal& literal : stringLiterals(source.str(), name)) {
        const std::string& text = literal.text;
        if (!text.starts_with('(') || !text.ends_with(')') || kTextsThatAreNoFormats.contains(text)) continue;
        ++formats;
        EXPECT_EQ(formatLines(text, {}).error, "") << literal.where << ": " << text;
      }
    }
  }
  // The programs write well over a hundred formats; far fewer means the scan went wrong.
  EXPECT_GT(formats, 100);
}

TEST(FormatLiterals, TheScanJoinsPiecesAndSkipsComments) {
  const std::vector<Literal> literals = stringLiterals(
      "f(\"(2X,'a',\"  // a comment with \"(Q)\"\n"
      "  \"I2)\", '\"', \"x\\\\y\\x41\"); /* \"(Z)\" */ g(\"(A)\");\n",
      "t.cpp");
  ASSERT_EQ(literals.size(), 3u);
  EXPECT_EQ(literals[0].text, "(2X,'a',I2)");
  EXPECT_EQ(literals[1].text, "x\\yA");
  EXPECT_EQ(literals[2].text, "(A)");
  EXPECT_EQ(literals[2].where, "t.cpp:2");
}

}  // namespace

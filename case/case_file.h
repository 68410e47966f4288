#pragma once
// The case file of `korvel run`, in TOML: the sections [projectile], [target], [steps],
// [tolerance], [stopping], [cross_sections] and [output] and their keys, read into the settings
// as given. Defaults and the checks of the values' ranges come with resolveCase.
#include <filesystem>
#include <string>
#include <string_view>

#include "case/case.h"
#include "case/problem.h"

// The most bytes a case file (or a stopping table) may have: a case is a few hundred bytes, and
// a bound keeps an endless source (/dev/zero, a pipe) from filling the memory.
inline constexpr size_t kMostCaseFileBytes = size_t{1} << 20;

// The text of the file at `path`, read to at most `most` bytes; a longer one is invalid input,
// a folder or a file that cannot be read a file problem. `what` names the file in the messages.
Outcome<std::string> readBoundedText(const std::filesystem::path& path, size_t most, const std::string& what);

// Reads the case file at `path` (at most kMostCaseFileBytes); a file that cannot be read is a
// file problem.
Outcome<CaseSettings> readCaseFile(const std::filesystem::path& path);

// Reads a case from its text. `source` names it in the messages; a relative stopping table is
// taken from `folder`. Bytes the TOML reader cannot take safely (a character outside ASCII
// outside strings and comments, a table header beginning with '='), syntax errors, unknown sections and keys and values of the wrong type are
// invalid input, with the line and column where they stand.
Outcome<CaseSettings> parseCase(std::string_view text, const std::string& source, const std::filesystem::path& folder);

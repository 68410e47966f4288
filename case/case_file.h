#pragma once
// The case file of `korvel run`, in TOML: the sections [projectile], [target], [steps],
// [tolerance], [stopping], [cross_sections] and [output] and their keys, read into the settings
// as given. Defaults and the checks of the values' ranges come with resolveCase.
#include <filesystem>
#include <string>
#include <string_view>

#include "case/case.h"
#include "case/problem.h"

// Reads the case file at `path`; a file that cannot be read is a file problem.
Outcome<CaseSettings> readCaseFile(const std::filesystem::path& path);

// Reads a case from its text. `source` names it in the messages; a relative stopping table is
// taken from `folder`. Syntax errors, unknown sections and keys and values of the wrong type are
// invalid input, with the line and column where they stand.
Outcome<CaseSettings> parseCase(std::string_view text, const std::string& source, const std::filesystem::path& folder);

#pragma once
// The output folder of a run. A run never leaves a file of an earlier run in its folder that it
// did not write itself: before it writes anything, every file that some run may write there is
// removed, and nothing else is touched.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "case/problem.h"

// The names of the files that a run may write into its folder: the four tables, summary.json,
// the six classic result files, the classic quadrature diagnostics messerr.fil, and the
// pictures with their gnuplot scripts.
std::vector<std::string> runOutputFiles();

// The folder of a run without -o: korvel-out/ and the case file's name without its extension
// ("cases/kr.toml" gives korvel-out/kr), or korvel-out/run for a case given only as options.
std::filesystem::path defaultOutputFolder(const std::string& casePath);

// Creates the folder (and its parents) if needed and removes the run output files in it. A
// folder that cannot be made, or a file that cannot be removed, is a file problem.
std::optional<Problem> prepareOutputFolder(const std::filesystem::path& folder);

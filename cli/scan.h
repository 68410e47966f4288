#pragma once
// `korvel scan`: every combination of the axes' values is one run of the case, the runs go side
// by side on a pool of threads, each into a folder of its own, and scan.csv and scan.json hold
// one row per point. `korvel merge` joins the folders of a scan run in shards.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "case/problem.h"
#include "cli/run_options.h"
#include "case/scan_axes.h"
#include "analysis/scan_table.h"

struct ScanOptions {
  RunOptions run;            // the case and its options, but for the axes
  ScanSettings axes;         // --energy, --target, --charge, --thickness as given
  int32_t jobs = 0;          // threads; 0: the machine's cores
  std::string shard;         // "K/N": every N-th point from the K-th (1-based)
};

// "K/N" with 1 ≤ K ≤ N; invalid input otherwise (named as --shard).
Outcome<Shard> parseShard(const std::string& text);

// The whole command: 0 when every point completed, else the exit status of the first point that
// failed (its row tells what happened); a scan that cannot start (its axes, its case, its
// folder) is refused with its message. Progress goes to `err` when it is a terminal.
int scanCommand(const ScanOptions& options, std::ostream& out, std::ostream& err);

// `korvel merge DIR… -o OUT`: the scan.csv and scan.json of the shards' folders joined into those
// of the whole scan, identical to the scan run in one go.
int mergeCommand(const std::vector<std::string>& shardFolders, const std::string& outputFolder, std::ostream& err);

// `korvel merge` on any bytes as a shard's scan.json and scan.csv (the input split at its first
// NUL byte): whatever the bytes, merge ends with a status (0 or 5), never a crash; and what it
// accepts and writes, it accepts again and writes back byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/scan.h"

namespace {

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("korvel-fuzz-merge-" + std::to_string(::getpid()));
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t split = bytes.find('\0');
  const std::string_view json = bytes.substr(0, split);
  const std::string_view csv = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "shard");
  writeBytes(folder / "shard/scan.json", json);
  writeBytes(folder / "shard/scan.csv", csv);
  std::ostringstream err;
  const int status = mergeCommand({(folder / "shard").string()}, (folder / "merged").string(), err);
  if (status != 0 && status != 5) std::abort();
  if (status != 0) return 0;
  if (mergeCommand({(folder / "merged").string()}, (folder / "again").string(), err) != 0) std::abort();
  for (const char* name : {"scan.json", "scan.csv"}) {
    if (readBytes(folder / "merged" / name) != readBytes(folder / "again" / name)) std::abort();
  }
  return 0;
}

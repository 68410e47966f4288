#pragma once
// The parameter file ruziri.dat: five fixed-column data lines, each followed by an empty line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/run_parameters.h"
#include "text/text_format.h"

inline constexpr const char* kParameterFileName = "ruziri.dat";

// What a read of the file gives: the record, or none and one console line (starting with
// its blank) that says what was wrong, as " line 3, field 2 (target density): \"x.25\" is
// not a number" or " line 7 is missing".
struct ParameterFileRead {
  std::optional<RunParameters> params;
  std::string problem;
};

// Reads the existing file; any failure (missing file, missing line, unreadable field, early
// end) gives no record at all.
ParameterFileRead readParameterFile(const std::string& path = kParameterFileName);
// The same for the file's bytes (CR LF or LF line ends).
ParameterFileRead readParameterText(std::string_view text);

// The file's bytes for a record: the ten lines, each ended by CR LF.
std::string parameterText(const RunParameters& params);

// A value the file cannot hold: its field prints as asterisks or as a number the reader
// refuses, so that the next read of the file would fail. `range` says what the field holds.
struct UnholdableField {
  const char* name;
  FieldValue value;
  const char* range;
};
// The fields of the record that the file cannot hold, in file order; a maximum thickness whose
// µg/cm² the result files cannot print counts among them.
std::vector<UnholdableField> unholdableFields(const RunParameters& params);

// Rewrites the existing file with the record (maxThickness in mg/cm²), never creating it. A
// link is followed: the file it names is replaced, in that file's folder. The new text goes
// to a temporary file of a name of its own beside it, reaches the disk, takes the old file's
// owner, group and permission bits, and is renamed over the old file, so a failure at any
// step leaves the old file whole. A read-only file (no write permission bit, or none for the
// caller) is not replaced, and neither is one whose owner or group the caller could not
// keep. False on any failure.
bool writeParameterFile(const RunParameters& params, const std::string& path = kParameterFileName);

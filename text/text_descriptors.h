#pragma once
// The parsed form of a line format and the cursor that walks it. Private to the text layer.
//
// A format is parsed once into a list of descriptors (groups hold their own lists) and
// cached under its text. A malformed format parses into no items and the parser's message
// ("unknown descriptor 'Q' at column 5"); repeat counts, widths and digit counts are at
// most 1000, and one pass of a format is bounded, so that no text makes a statement hang. The cursor applies the processing rules of a statement: texts and
// blanks as met, one value per data descriptor, a stop at the first data descriptor once
// the values are used up, and reversion to the last outermost group while values remain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class Edit {
  Text,      // 'text'
  Blanks,    // nX
  Integer,   // Iw, Iw.m
  Fixed,     // Fw.d
  Exponent,  // Ew.d
  General,   // Gw.d
  Chars,     // A, Aw
  NextLine,  // /
  KeepOpen,  // backslash
  Group,     // n(...)
};

struct Descriptor {
  Edit edit = Edit::Text;
  int32_t repeat = 1;
  int32_t width = 0;    // w; 0 for A (full length); n for nX
  int32_t digits = -1;  // d of F, E, G; m of Iw.m; -1 when not given
  std::string text;     // code page 437 bytes of a text
  std::vector<Descriptor> group;
};

struct LineFormat {
  std::vector<Descriptor> items;
  std::string error;  // what makes the format malformed; empty for a sound format
  size_t reversionStart = 0;  // index of the last outermost group, 0 without one
  bool reversionHasData = false;  // a data descriptor lies at or after reversionStart
};

bool isDataEdit(Edit edit);

// The parsed format, from the cache (formats are literals used again and again).
std::shared_ptr<const LineFormat> parsedFormat(std::string_view format);

// What a statement does at each step of the walk.
class FormatVisitor {
 public:
  virtual ~FormatVisitor() = default;
  // Converts value number `index`; false stops the statement (a failed read).
  virtual bool data(const Descriptor& descriptor, size_t index) = 0;
  virtual void text(const std::string& text) = 0;
  virtual void blanks(int32_t count) = 0;
  // '/' and the line end before a reversion; false stops the statement.
  virtual bool nextLine() = 0;
  virtual void keepOpen() = 0;
};

// Walks the format for `valueCount` values; false when a visitor step stopped it or the
// format is malformed (the visitor is then not called).
bool walkFormat(const LineFormat& format, size_t valueCount, FormatVisitor& visitor);

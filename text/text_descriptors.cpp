#include "text/text_descriptors.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "text/text_format.h"

namespace {

// Bound of every repeat count, width and digit count. No number in the programs' formats
// exceeds 80 (the 80('*') of a title line; the widest field is E16.8): 1000 covers them many
// times over and keeps the text of one field to a kilobyte.
constexpr int32_t kMaxFormatNumber = 1000;
// Groups nest at most two deep in the programs' formats; ten keeps the parser's recursion short.
constexpr int32_t kMaxGroupDepth = 10;
// Nested repeat counts multiply: one pass of a format may visit at most this many items and
// write at most this many columns of texts, blanks and fixed-width fields (the programs'
// largest format, a whole cross-section table, needs about 1200), so that no format makes a
// statement hang or exhaust memory.
constexpr int64_t kMaxPassCost = 100000;

// A byte of the format as an error message shows it.
std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// Recursive-descent parser of the line-format notation: a parenthesised list of items
// separated by commas (a comma is optional next to '/' and '\'), blanks between items
// ignored, descriptor letters in either case. The first fault ends the parse with a message
// that names it and its column (counted from 1).
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  LineFormat parse() {
    LineFormat format;
    skipBlanks();
    if (peek() != '(') {
      fail("expected '('");
    } else {
      ++pos_;
      parseList(format.items, 0);
    }
    skipBlanks();
    if (error_.empty() && !atEnd()) fail("unexpected " + shown(peek()) + " after the closing ')'");
    if (error_.empty() && passCost(format.items) > kMaxPassCost) {
      error_ = "one pass of the format exceeds " + std::to_string(kMaxPassCost) + " items and columns";
    }
    if (!error_.empty()) {
      format.items.clear();
      format.error = error_;
      return format;
    }
    for (size_t i = 0; i < format.items.size(); ++i) {
      if (format.items[i].edit == Edit::Group) format.reversionStart = i;
    }
    format.reversionHasData = holdsData(format.items, format.reversionStart);
    return format;
  }

 private:
  static bool holdsData(const std::vector<Descriptor>& items, size_t first) {
    for (size_t i = first; i < items.size(); ++i) {
      if (isDataEdit(items[i].edit)) return true;
      if (items[i].edit == Edit::Group && holdsData(items[i].group, 0)) return true;
    }
    return false;
  }

  // The items visited and columns written by one pass over the list, saturated just above
  // the bound (so that no product of repeat counts overflows).
  static int64_t passCost(const std::vector<Descriptor>& items) {
    int64_t cost = 0;
    for (const Descriptor& item : items) {
      int64_t one = 1 + static_cast<int64_t>(item.text.size()) + item.width;
      if (item.edit == Edit::Group) one = 1 + passCost(item.group);
      cost = std::min(cost + item.repeat * one, kMaxPassCost + 1);
    }
    return cost;
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool digitAhead() const { return !atEnd() && std::isdigit(static_cast<unsigned char>(peek())); }
  void skipBlanks() {
    while (!atEnd() && peek() == ' ') ++pos_;
  }

  // Records the first fault, with the column where it lies.
  bool fail(const std::string& what) { return fail(what, pos_); }
  bool fail(const std::string& what, size_t at) {
    if (error_.empty()) error_ = what + " at column " + std::to_string(at + 1);
    return false;
  }

  // An unsigned number at the cursor, at most kMaxFormatNumber.
  bool number(int32_t& value) {
    const size_t start = pos_;
    value = 0;
    while (digitAhead()) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > kMaxFormatNumber) return fail("number larger than " + std::to_string(kMaxFormatNumber), start);
    }
    return true;
  }

  // The items of a list up to its closing ')', which is consumed.
  bool parseList(std::vector<Descriptor>& items, int32_t depth) {
    bool afterComma = false;
    bool needComma = false;  // the last item was neither '/' nor '\'
    while (true) {
      skipBlanks();
      if (atEnd()) return fail("missing ')'");
      const char c = peek();
      if (c == ')') {
        if (afterComma) return fail("expected a descriptor after ','");
        ++pos_;
        return true;
      }
      if (c == ',') {
        if (items.empty() || afterComma) return fail("unexpected ','");
        ++pos_;
        afterComma = true;
        needComma = false;
        continue;
      }
      const size_t start = pos_;
      Descriptor item;
      if (!parseItem(item, depth)) return false;
      const bool lineControl = item.edit == Edit::NextLine || item.edit == Edit::KeepOpen;
      if (needComma && !lineControl) return fail("expected ','", start);
      needComma = !lineControl;
      afterComma = false;
      items.push_back(std::move(item));
    }
  }

  bool parseItem(Descriptor& item, int32_t depth) {
    const size_t start = pos_;
    int32_t count = 0;
    if (!number(count)) return false;
    const bool counted = pos_ > start;
    if (counted && count == 0) return fail("repeat count of 0", start);
    skipBlanks();
    if (atEnd()) return fail("missing ')'");
    const size_t letterAt = pos_;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
    item.repeat = counted ? count : 1;
    switch (c) {
      case '(':
        if (depth == kMaxGroupDepth) {
          return fail("groups nested deeper than " + std::to_string(kMaxGroupDepth), letterAt);
        }
        item.edit = Edit::Group;
        if (!parseList(item.group, depth + 1)) return false;
        if (item.group.empty()) return fail("empty group", letterAt);
        return true;
      case '\'':
        if (counted) return fail("repeat count before a text (write n('text'))", start);
        item.edit = Edit::Text;
        return quotedText(item.text, letterAt);
      case 'X':
        item.edit = Edit::Blanks;
        item.repeat = 1;
        item.width = counted ? count : 1;
        return true;
      case '/':
        item.edit = Edit::NextLine;
        return true;
      case '\\':
        if (counted) return fail("repeat count before '\\'", start);
        item.edit = Edit::KeepOpen;
        return true;
      case 'I':
        item.edit = Edit::Integer;
        break;
      case 'F':
        item.edit = Edit::Fixed;
        break;
      case 'E':
        item.edit = Edit::Exponent;
        break;
      case 'G':
        item.edit = Edit::General;
        break;
      case 'A':
        item.edit = Edit::Chars;
        break;
      default:
        return fail("unknown descriptor " + shown(text_[letterAt]), letterAt);
    }
    return dataSize(item, letterAt);
  }

  // The width and digits after a data descriptor's letter: Iw or Iw.m, Fw.d, Ew.d and Gw.d
  // (d at least 1 for E and G), A or Aw.
  bool dataSize(Descriptor& item, size_t letterAt) {
    const std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text_[letterAt]))));
    if (!digitAhead()) {
      if (item.edit == Edit::Chars) return true;
      return fail("missing width after '" + letter + "'", letterAt);
    }
    if (!number(item.width)) return false;
    if (item.width == 0) return fail("width of 0", letterAt);
    if (item.edit == Edit::Chars) return true;
    const bool needsDigits = item.edit != Edit::Integer;
    if (peek() != '.') {
      if (needsDigits) return fail("missing '.d' after '" + letter + std::to_string(item.width) + "'", letterAt);
      return true;
    }
    ++pos_;
    if (!digitAhead()) return fail("missing digits after '.'");
    if (!number(item.digits)) return false;
    if (item.digits == 0 && (item.edit == Edit::Exponent || item.edit == Edit::General)) {
      return fail("'" + letter + "' needs at least one digit", letterAt);
    }
    return true;
  }

  // The text up to the closing quote; a doubled quote stands for one quote.
  bool quotedText(std::string& text, size_t openedAt) {
    while (!atEnd()) {
      const char c = text_[pos_++];
      if (c != '\'') {
        text += c;
      } else if (peek() == '\'') {
        text += '\'';
        ++pos_;
      } else {
        return true;
      }
    }
    return fail("text opened here has no closing quote", openedAt);
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

enum class Step { Go, ValuesUsedUp, Failed };

class FormatCursor {
 public:
  FormatCursor(size_t valueCount, FormatVisitor& visitor) : valueCount_(valueCount), visitor_(visitor) {}

  bool run(const LineFormat& format) {
    Step step = runItems(format.items, 0);
    // Values remain at the end of the format: end the line and start again at the last
    // outermost group (with its repeat count), or at the start without a group.
    while (step == Step::Go && format.reversionHasData && next_ < valueCount_) {
      if (!visitor_.nextLine()) return false;
      step = runItems(format.items, format.reversionStart);
    }
    return step != Step::Failed;
  }

 private:
  Step runItems(const std::vector<Descriptor>& items, size_t first) {
    for (size_t i = first; i < items.size(); ++i) {
      const Descriptor& item = items[i];
      for (int32_t r = 0; r < item.repeat; ++r) {
        const Step step = runItem(item);
        if (step != Step::Go) return step;
      }
    }
    return Step::Go;
  }

  Step runItem(const Descriptor& item) {
    switch (item.edit) {
      case Edit::Group:
        return runItems(item.group, 0);
      case Edit::Text:
        visitor_.text(item.text);
        return Step::Go;
      case Edit::Blanks:
        visitor_.blanks(item.width);
        return Step::Go;
      case Edit::NextLine:
        return visitor_.nextLine() ? Step::Go : Step::Failed;
      case Edit::KeepOpen:
        visitor_.keepOpen();
        return Step::Go;
      default:
        // A data descriptor: the statement stops here once the values are used up.
        if (next_ == valueCount_) return Step::ValuesUsedUp;
        return visitor_.data(item, next_++) ? Step::Go : Step::Failed;
    }
  }

  size_t valueCount_;
  size_t next_ = 0;
  FormatVisitor& visitor_;
};

}  // namespace

bool isDataEdit(Edit edit) {
  return edit == Edit::Integer || edit == Edit::Fixed || edit == Edit::Exponent ||
         edit == Edit::General || edit == Edit::Chars;
}

namespace {

// Hash and equality of the cache's keys that take a string_view as well: a lookup of a
// format copies no text.
struct FormatHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

std::shared_ptr<const LineFormat> parsedFormat(std::string_view format) {
  // One cache for the process, shared by calculations in several threads under a lock. The
  // programs use fewer than 200 distinct formats; other texts (tests, fuzzing) start the cache
  // afresh instead of letting it grow without bound, and a caller keeps its format alive by
  // its own share of it.
  static constexpr size_t kMaxCachedFormats = 1024;
  static std::mutex guard;
  static std::unordered_map<std::string, std::shared_ptr<const LineFormat>, FormatHash, std::equal_to<>> cache;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = cache.find(format);
  if (found == cache.end()) {
    if (cache.size() >= kMaxCachedFormats) cache.clear();
    const auto parsed = std::make_shared<const LineFormat>(FormatParser(toCodePage437(format)).parse());
    found = cache.emplace(std::string(format), parsed).first;
  }
  return found->second;
}

bool walkFormat(const LineFormat& format, size_t valueCount, FormatVisitor& visitor) {
  if (!format.error.empty()) return false;
  return FormatCursor(valueCount, visitor).run(format);
}

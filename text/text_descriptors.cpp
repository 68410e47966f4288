#include "text/text_descriptors.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "text/text_format.h"

namespace {

// Recursive-descent parser of the line-format notation. Descriptor letters may be upper or
// lower case; blanks between items are ignored; commas are optional next to '/' and '\'.
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  LineFormat parse() {
    LineFormat format;
    skipBlanks();
    const bool parenthesised = peek() == '(';
    if (parenthesised) ++pos_;
    format.items = parseList();
    if (parenthesised && peek() == ')') ++pos_;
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

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skipBlanks() {
    while (peek() == ' ') ++pos_;
  }
  // An unsigned number at the cursor, or -1 when there is none.
  int32_t number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return -1;
    int32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) value = value * 10 + (text_[pos_++] - '0');
    return value;
  }

  std::vector<Descriptor> parseList() {
    std::vector<Descriptor> items;
    while (true) {
      while (peek() == ' ' || peek() == ',') ++pos_;
      if (pos_ >= text_.size() || peek() == ')') return items;
      Descriptor item;
      if (parseItem(item)) items.push_back(std::move(item));
    }
  }

  bool parseItem(Descriptor& item) {
    const int32_t count = number();
    skipBlanks();
    item.repeat = count > 0 ? count : 1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    if (c == '\0' || c == ')') return false;
    ++pos_;
    switch (c) {
      case '(':
        item.edit = Edit::Group;
        item.group = parseList();
        if (peek() == ')') ++pos_;
        return true;
      case '\'':
        item.edit = Edit::Text;
        item.text = quotedText();
        return true;
      case 'X':
        item.edit = Edit::Blanks;
        item.repeat = 1;
        item.width = count > 0 ? count : 1;
        return true;
      case '/':
        item.edit = Edit::NextLine;
        return true;
      case '\\':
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
        return false;  // not a descriptor of the notation: the character is skipped
    }
    item.width = std::max(number(), 0);
    if (peek() == '.') {
      ++pos_;
      item.digits = std::max(number(), 0);
    }
    return true;
  }

  // The text up to the closing quote; a doubled quote stands for one quote.
  std::string quotedText() {
    std::string text;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c != '\'') {
        text += c;
      } else if (peek() == '\'') {
        text += '\'';
        ++pos_;
      } else {
        break;
      }
    }
    return text;
  }

  std::string_view text_;
  size_t pos_ = 0;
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

const LineFormat& parsedFormat(std::string_view format) {
  // One cache for the process, shared by calculations in several threads: a parsed format is
  // never changed or removed, and the map keeps its elements in place when it grows, so a
  // reference handed out stays valid; only the lookup and the insertion need the lock.
  static std::mutex guard;
  static std::unordered_map<std::string, LineFormat> cache;
  const std::lock_guard<std::mutex> lock(guard);
  const std::string key(format);
  auto found = cache.find(key);
  if (found == cache.end()) {
    found = cache.emplace(key, FormatParser(toCodePage437(format)).parse()).first;
  }
  return found->second;
}

bool walkFormat(const LineFormat& format, size_t valueCount, FormatVisitor& visitor) {
  return FormatCursor(valueCount, visitor).run(format);
}

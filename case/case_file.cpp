#include "case/case_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "case/quantities.h"
#include "case/reference_entries.h"
#include "case/strings.h"

namespace {

constexpr const char* kSections =
    "[projectile], [target] or [[layer]], [steps], [tolerance], [stopping], [cross_sections], [output], [scan]";

// What a value of the file was, in the words of a message.
std::string foundText(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "the text \"" + *node.value<std::string>() + "\"";
    case toml::node_type::integer: return std::to_string(*node.value<int64_t>());
    case toml::node_type::floating_point: return shortestText(*node.value<double>());
    case toml::node_type::boolean: return *node.value<bool>() ? "true" : "false";
    case toml::node_type::array: return "an array of " + std::to_string(node.as_array()->size()) + " values";
    case toml::node_type::table: return "a table";
    default: return "a date or time";
  }
}

std::optional<std::string> textOf(const toml::node& node) {
  return node.is_string() ? node.value<std::string>() : std::nullopt;
}

std::optional<bool> booleanOf(const toml::node& node) {
  return node.is_boolean() ? node.value<bool>() : std::nullopt;
}

// An integer or floating-point value of the file as a double.
std::optional<double> numberOf(const toml::node& node) {
  if (!node.is_number()) {
    return std::nullopt;
  }
  return node.is_integer() ? static_cast<double>(*node.value<int64_t>()) : *node.value<double>();
}

// A finite number of the file (integer or floating point) that a float can hold.
std::optional<float> floatOf(const toml::node& node) {
  const std::optional<double> value = numberOf(node);
  return value ? finiteFloat(*value) : std::nullopt;
}

// A whole number of the file (an integer, or a floating-point number without fraction) that an
// int32_t can hold.
std::optional<int32_t> wholeOf(const toml::node& node) {
  const std::optional<double> value = numberOf(node);
  if (!value || !(std::floor(*value) == *value && std::abs(*value) <= std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

// The keys of a table in the order they stand in the file, so that the first problem
// reported is the first one in the file.
std::vector<std::pair<const toml::key*, const toml::node*>> inFileOrder(const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, node] : table) {
    entries.emplace_back(&key, &node);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& pa = a.first->source().begin;
    const toml::source_position& pb = b.first->source().begin;
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });
  return entries;
}

// Where the TOML reader stands while the bytes are checked: outside any string, or inside a
// comment or one of the four kinds of string.
enum class TomlContext { kBare, kComment, kBasic, kLiteral, kMultiLineBasic, kMultiLineLiteral };

// The code point of the UTF-8 sequence at `at` and its length, or none for bytes that are no
// UTF-8 (a stray continuation byte, a sequence cut short, an overlong or surrogate form).
std::optional<std::pair<char32_t, size_t>> utf8At(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t point = lead & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next >> 6) != 0x2) return std::nullopt;
    point = (point << 6) | (next & 0x3Fu);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
  return std::pair{point, length};
}

// The \uXXXX (or \UXXXXXXXX) escape of a code point in a TOML basic string.
std::string unicodeEscape(char32_t point) {
  constexpr const char* kHex = "0123456789ABCDEF";
  const int digits = point > 0xFFFF ? 8 : 4;
  std::string escape = digits == 8 ? "\\U" : "\\u";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) escape += kHex[(point >> shift) & 0xFu];
  return escape;
}

// The case text as the TOML reader gets it: ASCII only, since its handling of other characters
// has undefined paths. A character outside ASCII in a double-quoted string becomes its \u escape
// (the same string), one in a comment is left out; anywhere else (outside quotes, in a literal
// string, escaped, or not UTF-8) it is refused, as is a table header beginning with '=', with
// its line and column. Should this reading of the text differ from the reader's, an escape that
// lands outside a string is a syntax error, never a character outside ASCII.
Outcome<std::string> asciiDocument(std::string_view text, const std::string& source) {
  TomlContext context = TomlContext::kBare;
  size_t line = 1, lineStart = 0;
  // Outside strings on this line: the last byte other than a blank, the byte just before, and
  // whether an '=' has been met (a value, not a key, follows it). They place the strings only
  // to say where a character outside ASCII stands.
  char before = '\n', previous = '\n';
  bool valueOnLine = false;
  int dots = 0;  // since the line's start or its last '='
  constexpr int kMostKeyDots = 15;
  constexpr int kMostDots = 1000;
  std::string ascii;
  ascii.reserve(text.size());
  const auto refuse = [&](size_t at, const std::string& found, const std::string& accepted) {
    return problemAt(ProblemKind::kInvalidInput,
                     source + ":" + std::to_string(line) + ":" + std::to_string(at - lineStart + 1), found, accepted);
  };
  const auto quotesAt = [&text](size_t at, char quote) {
    size_t count = 0;
    while (at + count < text.size() && text[at + count] == quote) ++count;
    return count;
  };
  const char* const kOutside = "other characters only in double-quoted strings and comments (a key such as \"µ\" in quotes)";
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool ascii7 = static_cast<unsigned char>(c) < 0x80;
    if (c == '\n') {
      ++line;
      lineStart = at + 1;
      before = previous = '\n';
      valueOnLine = false;
      dots = 0;
      if (context != TomlContext::kMultiLineBasic && context != TomlContext::kMultiLineLiteral) {
        context = TomlContext::kBare;
      }
      ascii += c;
      continue;
    }
    switch (context) {
      case TomlContext::kBare:
        if (!ascii7) return refuse(at, "a character outside ASCII outside quotes", kOutside);
        if (c == '[') {
          const size_t next = text.find_first_not_of(" \t", at + 1);
          if (next != std::string_view::npos && text[next] == '=') {
            return refuse(at, "a table header that begins with '='", "a table header such as [target]");
          }
        } else if (c == '.' && (++dots > kMostDots || (!valueOnLine && dots > kMostKeyDots))) {
          // Each part of a dotted key is a table inside the one before; the reader builds and
          // frees them recursively. Outside a key, the dots of decimal numbers cannot be told
          // from those of an inline table's key here, so only a great many of them are refused.
          return refuse(at, valueOnLine ? "more than " + std::to_string(kMostDots) + " dots after an '='"
                                        : "a dotted key of more than " + std::to_string(kMostKeyDots + 1) + " parts",
                        "keys such as target.thickness, and at most " + std::to_string(kMostDots) +
                            " decimal numbers on a line");
        } else if (c == '#') {
          context = TomlContext::kComment;
        } else if ((c == '"' || c == '\'') &&
                   ((std::string_view("\n=[,{").find(before) != std::string_view::npos &&
                     std::string_view(" \t\n=[,{").find(previous) != std::string_view::npos) ||
                    (before == '.' && previous == '.' && !valueOnLine))) {
          // A quote opens a string where a key or a value begins: after '=', '[', ',', '{' or a
          // line start, or after the dot of a dotted key.
          const size_t run = quotesAt(at, c);
          const bool multiLine = run >= 3;
          context = c == '"' ? (multiLine ? TomlContext::kMultiLineBasic : TomlContext::kBasic)
                             : (multiLine ? TomlContext::kMultiLineLiteral : TomlContext::kLiteral);
          // Two quotes are an empty string; three open a multi-line one.
          if (run == 2) context = TomlContext::kBare;
          const size_t taken = multiLine ? 3 : run;
          ascii.append(text.substr(at, taken));
          at += taken - 1;
          before = previous = c;
          continue;
        }
        if (c != ' ' && c != '\t') before = c;
        if (c == '=') {
          valueOnLine = true;
          dots = 0;
        }
        previous = c;
        ascii += c;
        break;
      case TomlContext::kComment:
        if (ascii7) ascii += c;
        break;
      case TomlContext::kBasic:
      case TomlContext::kMultiLineBasic:
        if (!ascii7) {
          const auto point = utf8At(text, at);
          if (!point) return refuse(at, "bytes that are not UTF-8", "a case file in UTF-8");
          ascii += unicodeEscape(point->first);
          at += point->second - 1;
        } else if (c == '\\' && at + 1 < text.size() && text[at + 1] != '\n') {
          if (static_cast<unsigned char>(text[at + 1]) >= 0x80) {
            return refuse(at + 1, "a character outside ASCII after \\", "the escapes \\b \\t \\n \\f \\r \\\" \\\\ \\uXXXX");
          }
          ascii.append(text.substr(at, 2));  // an escape: the quote or backslash it may be ends nothing
          ++at;
        } else if (c == '"') {
          const size_t run = context == TomlContext::kBasic ? 1 : quotesAt(at, '"');
          if (context == TomlContext::kBasic || run >= 3) context = TomlContext::kBare;
          ascii.append(run, '"');
          at += run - 1;
          before = previous = '"';
        } else {
          ascii += c;
        }
        break;
      case TomlContext::kLiteral:
      case TomlContext::kMultiLineLiteral:
        if (!ascii7) {
          return refuse(at, "a character outside ASCII in a literal ('…') string",
                        "other characters in double-quoted strings, where they can be read safely");
        }
        if (c == '\'') {
          const size_t run = context == TomlContext::kLiteral ? 1 : quotesAt(at, '\'');
          if (context == TomlContext::kLiteral || run >= 3) context = TomlContext::kBare;
          ascii.append(run, '\'');
          at += run - 1;
          before = previous = '\'';
        } else {
          ascii += c;
        }
        break;
    }
  }
  return ascii;
}

class CaseParser {
 public:
  CaseParser(const std::string& source, const std::filesystem::path& folder) : source_(source), folder_(folder) {}

  Outcome<CaseSettings> parse(std::string_view text) {
    Outcome<std::string> ascii = asciiDocument(text, source_);
    if (const Problem* problem = std::get_if<Problem>(&ascii)) return *problem;
    toml::table document;
    try {
      document = toml::parse(std::get<std::string>(ascii), source_);
    } catch (const toml::parse_error& error) {
      return problemAt(ProblemKind::kInvalidInput, position(error.source()), "a TOML syntax error (" +
                       std::string(error.description()) + ")", "a case file in TOML syntax");
    }
    settings_.source = source_;
    for (const auto& [key, node] : inFileOrder(document)) {
      section(std::string(key->str()), key->source(), *node);
    }
    if (problem_) {
      return *problem_;
    }
    return settings_;
  }

 private:
  std::string position(const toml::source_region& region) const {
    return source_ + ":" + std::to_string(region.begin.line) + ":" + std::to_string(region.begin.column);
  }

  std::string origin(const toml::node& node, const std::string& key) const {
    return position(node.source()) + ": " + key;
  }

  void fail(const std::string& where, const std::string& found, const std::string& accepted) {
    if (!problem_) {
      problem_ = problemAt(ProblemKind::kInvalidInput, where, found, accepted);
    }
  }

  void section(const std::string& name, const toml::source_region& at, const toml::node& node) {
    if (name == "layer") {
      layers(at, node);
      return;
    }
    const toml::table* table = node.as_table();
    const std::vector<std::string> sections = {"projectile", "target",         "steps",  "tolerance",
                                               "stopping",   "cross_sections", "output", "scan"};
    const bool known = std::find(sections.begin(), sections.end(), name) != sections.end();
    if (!known || table == nullptr) {
      fail(position(at) + ": " + name,
           known ? foundText(node) : "a section or key that a case does not have" + didYouMean(name, sections),
           std::string("the sections ") + kSections);
      return;
    }
    if (name == "projectile") {
      projectile(*table);
    } else if (name == "target") {
      target(*table);
    } else if (name == "steps") {
      steps(*table);
    } else if (name == "tolerance") {
      tolerance(*table);
    } else if (name == "stopping") {
      stopping(*table);
    } else if (name == "cross_sections") {
      crossSections(*table);
    } else if (name == "output") {
      output(*table);
    } else {
      scan(*table);
    }
  }

  // Fails on the first key of the section that is not in `keys`.
  void onlyKeys(const toml::table& table, const std::string& name, const std::vector<std::string>& keys) {
    for (const auto& [key, node] : inFileOrder(table)) {
      if (std::find(keys.begin(), keys.end(), key->str()) != keys.end()) continue;
      std::string list;
      for (const std::string& allowed : keys) list += (list.empty() ? "" : ", ") + allowed;
      fail(position(key->source()) + ": " + name + "." + std::string(key->str()),
           "a key that [" + name + "] does not have" + didYouMean(key->str(), keys), "the keys " + list);
    }
  }

  // The value of the key in the section, or none when the key is not there; a value that
  // `convert` does not take is a problem.
  template <typename T>
  Setting<T> read(const toml::table& table, const std::string& name, const char* key,
                  std::optional<T> (*convert)(const toml::node&), const std::string& accepted) {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    const std::string where = origin(*node, name + "." + key);
    const std::optional<T> value = convert(*node);
    if (!value) {
      fail(where, foundText(*node), accepted);
      return std::nullopt;
    }
    return Given<T>{*value, where};
  }

  void body(const toml::table& table, const std::string& name, BodySettings& body) {
    body.element = read(table, name, "element", textOf, "an element symbol in quotes, from \"H\" to \"U\"");
    body.z = read(table, name, "z", wholeOf, "the atomic number, a whole number from 1 to 92");
    body.mass = read(table, name, "mass", floatOf, "the atomic mass in u, a number");
  }

  void projectile(const toml::table& table) {
    onlyKeys(table, "projectile", {"element", "z", "charge", "mass", "energy"});
    body(table, "projectile", settings_.projectile);
    settings_.charge = read(table, "projectile", "charge", wholeOf, "the incident charge, a whole number");
    settings_.energy = read(table, "projectile", "energy", floatOf, "the incident energy in MeV/u, a number");
  }

  void target(const toml::table& table) { targetKeys(table, "target", settings_.target); }

  // [[layer]]: an array of tables, each a target with its thickness.
  void layers(const toml::source_region& at, const toml::node& node) {
    const toml::array* entries = node.as_array();
    if (entries == nullptr || !entries->is_array_of_tables()) {
      fail(position(at) + ": layer", foundText(node), "[[layer]] entries, each a target with its thickness");
      return;
    }
    settings_.layersWhere = position(at) + ": layer";
    for (size_t i = 0; i < entries->size(); ++i) {
      const toml::table& entry = *(*entries)[i].as_table();
      const std::string name = "layer[" + std::to_string(i + 1) + "]";
      settings_.layers.emplace_back();
      TargetSettings& layer = settings_.layers.back();
      targetKeys(entry, name, layer, {"stopping"});
      if (const toml::node* stopping = entry.get("stopping")) {
        if (const toml::table* keys = stopping->as_table()) {
          layerStopping(*keys, name + ".stopping", layer.stoppingPoints, layer.stoppingTable);
        } else {
          fail(origin(*stopping, name + ".stopping"), foundText(*stopping),
               "the layer's stopping power, {points = [[E1, S1], [E2, S2]]} or {table = \"FILE\"}");
        }
      }
    }
  }

  // The keys of [target] or of a [[layer]] entry, which also takes `more`.
  void targetKeys(const toml::table& table, const std::string& name, TargetSettings& target,
                  std::initializer_list<std::string_view> more = {}) {
    std::vector<std::string> keys = {"element", "z", "mass", "formula", "mass_fractions", "material", "density",
                                     "pressure", "temperature", "thickness"};
    for (std::string_view key : more) keys.emplace_back(key);
    onlyKeys(table, name, keys);
    body(table, name, target);
    target.formula = read(table, name, "formula", textOf, "a chemical formula in quotes, such as \"C10H8O4\"");
    target.material = read(table, name, "material", textOf, "the name of a material in quotes, such as \"mylar\"");
    target.massFractions = massFractions(table, name);
    target.density = quantity<float>(table, name, "density", kDensityKey);
    target.pressure = quantity<double>(table, name, "pressure", kPressureKey);
    target.temperature = quantity<double>(table, name, "temperature", kTemperatureKey);
    target.thickness = thickness(table, name);
  }

  // mass_fractions = {Co = 0.425, Cr = 0.2, …}: a fraction of the mass per element symbol.
  Setting<std::vector<MassFraction>> massFractions(const toml::table& table, const std::string& name) {
    const toml::node* node = table.get("mass_fractions");
    if (node == nullptr) return std::nullopt;
    const std::string where = origin(*node, name + ".mass_fractions");
    const toml::table* fractions = node->as_table();
    if (fractions == nullptr) {
      fail(where, foundText(*node), "a table of fractions of the mass by element symbol, {Co = 0.425, Cr = 0.2}");
      return std::nullopt;
    }
    std::vector<MassFraction> list;
    for (const auto& [key, value] : inFileOrder(*fractions)) {
      const std::string at = origin(*value, name + ".mass_fractions." + std::string(key->str()));
      const std::optional<double> fraction = numberOf(*value);
      if (!fraction) {
        fail(at, foundText(*value), "the element's fraction of the mass, a number");
        return std::nullopt;
      }
      list.push_back({std::string(key->str()), *fraction, at});
    }
    return Given<std::vector<MassFraction>>{list, where};
  }

  // A number in the key's own unit, or a text of a number and a unit, in the unit its kind is
  // counted in.
  std::optional<Given<QuantityValue>> quantityOf(const toml::table& table, const std::string& name, const char* key,
                                            const QuantityKey& reading) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const std::string where = origin(*node, name + "." + key);
    std::optional<QuantityValue> value;
    if (const std::optional<std::string> text = textOf(*node)) {
      value = readQuantity(*text, reading);
    } else if (const std::optional<double> number = numberOf(*node)) {
      value = bareQuantity(*number, reading);
    }
    if (!value) {
      fail(where, foundText(*node), acceptedQuantities(reading));
      return std::nullopt;
    }
    return Given<QuantityValue>{*value, where};
  }

  template <typename T>
  Setting<T> quantity(const toml::table& table, const std::string& name, const char* key, const QuantityKey& reading) {
    const std::optional<Given<QuantityValue>> given = quantityOf(table, name, key, reading);
    if (!given) return std::nullopt;
    const T value = static_cast<T>(given->value.value);
    if (!std::isfinite(value)) {
      fail(given->origin, shortestText(given->value.value), acceptedQuantities(reading) + ", a finite number");
      return std::nullopt;
    }
    return Given<T>{value, given->origin};
  }

  Setting<QuantityValue> thickness(const toml::table& table, const std::string& name) {
    // A bare number keeps the float a number has always been read as.
    const toml::node* node = table.get("thickness");
    if (node != nullptr && node->is_number()) {
      const std::optional<float> value = floatOf(*node);
      if (!value) {
        fail(origin(*node, name + ".thickness"), foundText(*node), acceptedQuantities(kThicknessKey));
        return std::nullopt;
      }
      return Given<QuantityValue>{{QuantityKind::kArealDensity, static_cast<double>(*value)},
                                  origin(*node, name + ".thickness")};
    }
    return quantityOf(table, name, "thickness", kThicknessKey);
  }

  // A step: a number in µg/cm², or a text with an areal-density unit.
  Setting<float> step(const toml::table& table, const char* key) {
    const toml::node* node = table.get(key);
    if (node != nullptr && node->is_number()) {
      return read(table, "steps", key, floatOf, acceptedQuantities(kStepKey));
    }
    const std::optional<Given<QuantityValue>> given = quantityOf(table, "steps", key, kStepKey);
    if (!given) return std::nullopt;
    const float microgram = static_cast<float>(given->value.value * 1000.0);
    if (!std::isfinite(microgram)) {
      fail(given->origin, shortestText(given->value.value) + " mg/cm²", acceptedQuantities(kStepKey) + ", a finite number");
      return std::nullopt;
    }
    return Given<float>{microgram, given->origin};
  }

  void steps(const toml::table& table) {
    onlyKeys(table, "steps", {"min", "max"});
    settings_.minStep = step(table, "min");
    settings_.maxStep = step(table, "max");
  }

  void tolerance(const toml::table& table) {
    onlyKeys(table, "tolerance", {"relative", "absolute"});
    settings_.relative = read(table, "tolerance", "relative", floatOf, "the relative tolerance erel, a number");
    settings_.absolute = read(table, "tolerance", "absolute", floatOf, "the absolute threshold erabs, a number");
  }

  void stopping(const toml::table& table) {
    onlyKeys(table, "stopping", {"model", "charge", "points", "table"});
    settings_.stoppingModel = read(table, "stopping", "model", textOf, "\"builtin\" or \"off\", in quotes");
    settings_.stoppingCharge =
        read(table, "stopping", "charge", textOf, "\"pierce-blann\", \"hubert\" or \"bare\", in quotes");
    stoppingSource(table, "stopping", settings_.stoppingPoints, settings_.stoppingTable);
  }

  // A layer's own `stopping`: points or a table.
  void layerStopping(const toml::table& table, const std::string& name, Setting<std::array<StoppingPoint, 2>>& points,
                     Setting<std::string>& tablePath) {
    onlyKeys(table, name, {"points", "table"});
    stoppingSource(table, name, points, tablePath);
    if (points && tablePath) {
      fail(tablePath->origin, "both points and table", "one of the two");
    } else if (table.empty()) {
      fail(source_ + ": " + name, "neither points nor table", "points = [[E1, S1], [E2, S2]] or table = \"FILE\"");
    }
  }

  // The points or the table of [stopping] or of a layer's `stopping` (a table relative to the case
  // file's folder).
  void stoppingSource(const toml::table& table, const std::string& name, Setting<std::array<StoppingPoint, 2>>& points,
                      Setting<std::string>& tablePath) {
    points = stoppingPoints(table, name);
    tablePath = read(table, name, "table", textOf, "the name of a two-column table file, in quotes");
    if (tablePath) {
      const std::filesystem::path path(tablePath->value);
      tablePath->value = (path.is_absolute() ? path : folder_ / path).string();
    }
  }

  Setting<std::array<StoppingPoint, 2>> stoppingPoints(const toml::table& table, const std::string& name) {
    const toml::node* node = table.get("points");
    if (node == nullptr) {
      return std::nullopt;
    }
    const std::string where = origin(*node, name + ".points");
    std::array<StoppingPoint, 2> points;
    const toml::array* rows = node->as_array();
    bool valid = rows != nullptr && rows->size() == 2;
    for (size_t i = 0; valid && i < 2; ++i) {
      const toml::array* row = (*rows)[i].as_array();
      valid = row != nullptr && row->size() == 2;
      const auto energy = valid ? floatOf((*row)[0]) : std::nullopt;
      const auto stopping = valid ? floatOf((*row)[1]) : std::nullopt;
      valid = energy && stopping;
      if (valid) {
        points[i] = {*energy, *stopping};
      }
    }
    if (!valid) {
      fail(where, foundText(*node),
           "two points [[E1, S1], [E2, S2]], energies in MeV/u and stopping powers in MeV/(mg/cm²)");
      return std::nullopt;
    }
    return Given<std::array<StoppingPoint, 2>>{points, where};
  }

  void crossSections(const toml::table& table) {
    for (const auto& [key, node] : inFileOrder(table)) {
      const std::string name = "cross_sections.\"" + std::string(key->str()) + "\"";
      const auto entry = referenceEntryNamed(key->str());
      if (!entry) {
        const std::optional<std::string> nearest =
            nearestName(key->str(), std::vector<std::string>(kReferenceEntryNames.begin(), kReferenceEntryNames.end()));
        fail(position(key->source()) + ": " + name,
             "a name that is not a reference entry" + (nearest ? " (did you mean \"" + *nearest + "\"?)" : ""),
             "the 38 entry names of the input review, such as \"1s Ionization\" or \"2p -> 3d excitation\"");
        continue;
      }
      Setting<float>& factor = settings_.factors[static_cast<size_t>(*entry)];
      if (factor) {
        fail(position(key->source()) + ": " + name,
             "a second scale factor for \"" + std::string(kReferenceEntryNames[static_cast<size_t>(*entry)]) + "\"",
             "one factor per entry");
        continue;
      }
      const auto value = floatOf(*node);
      if (!value) {
        fail(origin(*node, name), foundText(*node), "a scale factor, a number");
        continue;
      }
      factor = Given<float>{*value, origin(*node, name)};
    }
  }

  void output(const toml::table& table) {
    onlyKeys(table, "output", {"classic", "full_report"});
    settings_.classic = read(table, "output", "classic", booleanOf, "true or false");
    settings_.fullReport = read(table, "output", "full_report", booleanOf, "true or false");
  }

  // An axis of [scan]: a text as it stands ("10:100:10", "C,Al"), or an array of numbers or
  // texts, joined with commas.
  Setting<std::string> axis(const toml::table& table, const char* key, const std::string& accepted) {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    const std::string where = origin(*node, std::string("scan.") + key);
    if (const std::optional<std::string> text = textOf(*node)) return Given<std::string>{*text, where};
    const toml::array* values = node->as_array();
    std::string joined;
    bool valid = values != nullptr && !values->empty();
    for (size_t i = 0; valid && i < values->size(); ++i) {
      const toml::node& value = (*values)[i];
      const std::optional<double> number = numberOf(value);
      const std::optional<std::string> text = textOf(value);
      valid = number || text;
      joined += (i == 0 ? "" : ",") + (number ? shortestText(*number) : text.value_or(""));
    }
    if (!valid) {
      fail(where, foundText(*node), accepted);
      return std::nullopt;
    }
    return Given<std::string>{joined, where};
  }

  void scan(const toml::table& table) {
    onlyKeys(table, "scan", {"energy", "target", "charge", "thickness"});
    settings_.scan.energy = axis(table, "energy", "energies in MeV/u: an array [10, 20, 50] or \"start:stop:step\"");
    settings_.scan.target = axis(table, "target", "targets: an array of symbols or atomic numbers [\"C\", \"Al\"]");
    settings_.scan.charge = axis(table, "charge", "charges: an array [20, 22] or \"start:stop\"");
    settings_.scan.thickness =
        axis(table, "thickness", "thicknesses in mg/cm²: an array [0.1, 0.5] or \"start:stop:step\"");
  }

  std::string source_;
  std::filesystem::path folder_;
  CaseSettings settings_;
  std::optional<Problem> problem_;
};

}  // namespace

Outcome<std::string> readBoundedText(const std::filesystem::path& path, size_t most, const std::string& what) {
  // Without O_NONBLOCK a named pipe would wait for a writer; with it, one without a writer
  // reads as empty. The reads themselves block again.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return Problem{ProblemKind::kFileProblem, path.string() + ": the " + what + " cannot be read"};
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return Problem{ProblemKind::kFileProblem, path.string() + ": a folder, not a " + what};
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::string text(most + 1, '\0');
  size_t length = 0;
  bool failed = false;
  while (length <= most) {
    const ssize_t got = ::read(descriptor, text.data() + length, most + 1 - length);
    if (got < 0 && errno == EINTR) continue;
    failed = got < 0;
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  ::close(descriptor);
  if (failed) return Problem{ProblemKind::kFileProblem, path.string() + ": the " + what + " cannot be read"};
  if (length > most) {
    return problemAt(ProblemKind::kInvalidInput, path.string(), "more than " + std::to_string(most) + " bytes",
                     "a " + what + " of at most " + std::to_string(most) + " bytes");
  }
  text.resize(length);
  return text;
}

Outcome<CaseSettings> readCaseFile(const std::filesystem::path& path) {
  Outcome<std::string> text = readBoundedText(path, kMostCaseFileBytes, "case file");
  if (const Problem* problem = std::get_if<Problem>(&text)) return *problem;
  return parseCase(std::get<std::string>(text), path.string(), path.parent_path());
}

Outcome<CaseSettings> parseCase(std::string_view text, const std::string& source, const std::filesystem::path& folder) {
  return CaseParser(source, folder).parse(text);
}

/*
 * Turns the axis texts of a scan into checked lists of values, spans their combinations, and
 * builds the settings and the folder name of a combination. scanAxes comes first: it has each text
 * read and refuses what cannot be read, so the later functions parse the stored values again
 * without testing them. scanPoints counts through the value indices, and pointSettings and
 * pointFolderName look these indices up in the axes. The same axes, in the same order, must
 * therefore be handed to all three. Values travel as texts and become numbers again in
 * pointSettings.
 */
#include "case/scan_axes.h"

#include <charconv>
#include <cmath>

#include "case/composition.h"
#include "case/elements.h"
#include "case/quantities.h"
#include "case/strings.h"

namespace {

// Ties an axis to its option name and to the member of ScanSettings that holds its text, so that
// scanAxes reads the same member from the file's settings and from the options'.
struct AxisSource {
  ScanAxisKind kind;
  const char* option;
  Setting<std::string> ScanSettings::*setting;
};

// The order here becomes the order of the axes, and with it decides which axis varies slowest:
// energy, when it is given.
constexpr AxisSource kAxes[] = {
    {ScanAxisKind::kEnergy, "--energy", &ScanSettings::energy},
    {ScanAxisKind::kTarget, "--target", &ScanSettings::target},
    {ScanAxisKind::kCharge, "--charge", &ScanSettings::charge},
    {ScanAxisKind::kThickness, "--thickness", &ScanSettings::thickness},
};

// Empty parts are kept, so the result has at least one part: "10,,20" gives "10", "" and "20", and
// a text without a separator gives itself. The empty part then fails to read as a value, which
// refuses the whole list.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end = text.find(separator); end != std::string::npos; end = text.find(separator, start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}


// The whole text must be one finite number: from_chars stops at the first character it cannot use,
// so "10x" ends short of the text's end and gives none, as do an empty text and infinity. Leading
// blanks and a plus sign are not accepted either, so typed text is trimmed first.
std::optional<double> numberIn(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// What an axis takes, for the messages.
const char* accepted(ScanAxisKind kind) {
  switch (kind) {
    case ScanAxisKind::kEnergy: return "energies in MeV/u as a list 10,20,50 or a range start:stop:step";
    case ScanAxisKind::kTarget:
      return "targets as a list of elements (symbols or atomic numbers), formulas and materials, C,Al,29,mylar,CH2; "
             "after @ a density in g/cm³ (CH2@0.94) or a gas's pressure with its unit (N2@1bar)";
    case ScanAxisKind::kCharge: return "whole charges as a list 20,22,24 or a range start:stop[:step]";
    case ScanAxisKind::kThickness: return "thicknesses in mg/cm² as a list 0.1,0.5,1 or a range start:stop:step";
  }
  return "";
}

// The values of a range start:stop:step, start to stop inclusive; a whole-number axis steps by 1
// when no step is given. The values are start + i·step, so that no rounding accumulates.
std::optional<std::vector<std::string>> rangeValues(const std::vector<std::string>& parts, bool whole) {
  const std::optional<double> start = numberIn(trimmed(parts[0]));
  const std::optional<double> stop = numberIn(trimmed(parts[1]));
  std::optional<double> step;
  if (parts.size() == 3) {
    step = numberIn(trimmed(parts[2]));
  } else if (whole) {
    step = 1.0;
  }
  // A missing step is refused here as well: "20:26" works for charges, which got the step 1 above,
  // but not for energies. start may equal stop, which gives one value.
  if (!start || !stop || !step || !(*step > 0.0) || *start > *stop) return std::nullopt;
  const double first = *start, increment = *step;
  std::vector<std::string> values;
  // The factor just above 1 keeps the last value when the division falls short by rounding. For
  // 0.1:0.3:0.1 the quotient is 1.9999999999999998, which floor alone would take to 1; with the
  // factor it gives 2, and so the three values 0.1, 0.2 and 0.3.
  const double count = std::floor((*stop - first) / increment * (1.0 + 1e-12)) + 1.0;
  // Tested while the count is still a double and before a value is stored, so that a tiny step can
  // neither overflow an integer nor fill the memory.
  if (count > static_cast<double>(kMostScanPoints)) return std::nullopt;
  for (double i = 0.0; i < count; i += 1.0) {
    const double value = first + i * increment;
    // The cast to float drops the rounding noise of the double: 0.1 + 2·0.1 is
    // 0.30000000000000004, but its float has the shortest text "0.3".
    values.push_back(whole ? std::to_string(std::lround(value)) : shortestText(static_cast<float>(value)));
  }
  return values;
}

// A target value "NAME" or "NAME@DENSITY" or "NAME@PRESSURE" as an option would set it.
struct TargetValue {
  TargetSettings settings;
  bool valid = false;
};

// Used twice for a value: readAxis tests valid, and pointSettings later takes the settings alone.
// The early returns leave valid false, even when part of the settings is already filled in.
TargetValue targetValue(const std::string& value, const std::string& origin) {
  TargetValue target;
  const size_t at = value.find('@');
  // Without an @ the position is npos, and substr then takes the whole text as the name.
  const std::string name = trimmed(value.substr(0, at));
  if (name.empty()) return target;
  putTargetName(Given<std::string>{name, origin}, target.settings);
  // The formula is worked out here just to see whether it can be read, so that a bad one is
  // refused with the axes and not at some later point of the scan.
  if (target.settings.formula && std::holds_alternative<Problem>(formulaComposition(name, origin))) return target;
  if (at != std::string::npos) {
    const std::string dense = value.substr(at + 1);
    const std::optional<double> density = numberIn(trimmed(dense));
    const std::optional<QuantityValue> pressure = readQuantity(dense, kPressureKey);
    if (density) {
      target.settings.density = Given<float>{static_cast<float>(*density), origin};
    } else if (pressure) {
      target.settings.pressure = Given<double>{pressure->value, origin};
    } else {
      return target;
    }
  }
  target.valid = true;
  return target;
}

// The text of a target value without blanks, as folder names and the scan table show it.
std::string withoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\t') kept += c;
  }
  return kept;
}

// Reads one axis text; the problem names where it was given.
Outcome<ScanAxis> readAxis(ScanAxisKind kind, const char* option, const Given<std::string>& given) {
  const auto refuse = [&]() -> Outcome<ScanAxis> {
    return problemAt(ProblemKind::kInvalidInput, given.origin, "\"" + given.value + "\"", accepted(kind));
  };
  ScanAxis axis{kind, {}, option};
  const bool whole = kind == ScanAxisKind::kCharge;
  const std::vector<std::string> range = split(given.value, ':');
  // Two or three parts make a range. Four or more parts, or a colon in a target, end in the
  // refusal below, and a text without a colon is read as a list, even with a single value.
  if (kind != ScanAxisKind::kTarget && (range.size() == 2 || range.size() == 3)) {
    std::optional<std::vector<std::string>> values = rangeValues(range, whole);
    if (!values) return refuse();
    axis.values = std::move(*values);
    return axis;
  }
  if (range.size() != 1) return refuse();
  for (const std::string& part : split(given.value, ',')) {
    const std::string value = trimmed(part);
    if (kind == ScanAxisKind::kTarget) {
      // Numbers are tried before names. 29 and 29.0 both pass and are stored as "29", while 0,
      // 29.5 and 93 are refused.
      const std::optional<double> Z = numberIn(value);
      if (Z) {
        if (!(*Z >= 1.0 && *Z <= 92.0 && std::floor(*Z) == *Z)) return refuse();
        axis.values.push_back(std::to_string(std::lround(*Z)));
        continue;
      }
      const TargetValue target = targetValue(value, given.origin);
      if (!target.valid) return refuse();
      const Setting<std::string>& element = target.settings.element;
      const bool bare = value.find('@') == std::string::npos;
      // A bare element is stored by its symbol from the element table, so the spelling typed does
      // not reach the folder names. Other targets keep their text, with the part after the @,
      // since pointSettings reads the density or pressure from it again.
      axis.values.push_back(element && bare ? elementBySymbol(element->value)->symbol : withoutBlanks(value));
      continue;
    }
    const std::optional<double> number = numberIn(value);
    // A charge with a fraction is refused rather than rounded, so that lround below merely changes
    // the form: 20.0 becomes "20".
    if (!number || (whole && std::floor(*number) != *number)) return refuse();
    axis.values.push_back(whole ? std::to_string(std::lround(*number)) : shortestText(static_cast<float>(*number)));
  }
  return axis;
}

// The point's value of an axis as an option would give it.
Given<std::string> valueOf(const ScanAxis& axis, const ScanPoint& point, size_t index) {
  return {axis.values[point.at[index]], axis.name + " (scan)"};
}

}  // namespace

Outcome<std::vector<ScanAxis>> scanAxes(const ScanSettings& fromFile, const ScanSettings& fromOptions) {
  std::vector<ScanAxis> axes;
  size_t points = 1;
  for (const AxisSource& source : kAxes) {
    const Setting<std::string>& given =
        (fromOptions.*source.setting) ? fromOptions.*source.setting : fromFile.*source.setting;
    if (!given) continue;
    Outcome<ScanAxis> axis = readAxis(source.kind, source.option, *given);
    if (const Problem* problem = std::get_if<Problem>(&axis)) return *problem;
    axes.push_back(std::get<ScanAxis>(std::move(axis)));
    // points is at most kMostScanPoints before each multiplication, because the test follows every
    // axis and not just the last. The limit also keeps the point numbers within int32_t.
    points *= axes.back().values.size();
    if (points > kMostScanPoints) {
      return problemAt(ProblemKind::kInvalidInput, "the scan's axes", "more than " + std::to_string(kMostScanPoints) + " points",
                       "at most " + std::to_string(kMostScanPoints) + " points; split the scan with --shard");
    }
  }
  if (axes.empty()) {
    return problemAt(ProblemKind::kInvalidInput, "korvel scan", "no axis",
                     "at least one of --energy, --target, --charge, --thickness, or [scan] in the case file");
  }
  return axes;
}

const char* axisColumn(ScanAxisKind kind) {
  switch (kind) {
    case ScanAxisKind::kEnergy: return "energy_MeV_u";
    case ScanAxisKind::kTarget: return "target";
    case ScanAxisKind::kCharge: return "charge";
    case ScanAxisKind::kThickness: return "thickness_mg_cm2";
  }
  return "";
}

// Counts like an odometer: the last index goes up, and one that reaches its axis's size returns to
// 0 and carries to the axis before it. Axes of 2 and 3 values give (0,0), (0,1), (0,2), (1,0),
// (1,1), (1,2); the next carry runs past the first axis and ends the loop. Each axis needs at
// least one value, as an index compared with size 0 would not wrap. No axes at all give one point
// without indices.
std::vector<ScanPoint> scanPoints(const std::vector<ScanAxis>& axes) {
  std::vector<ScanPoint> points;
  std::vector<size_t> at(axes.size(), 0);
  for (int32_t number = 1;; ++number) {
    points.push_back({number, at});
    // The last axis varies fastest.
    size_t axis = axes.size();
    while (axis > 0 && ++at[axis - 1] == axes[axis - 1].values.size()) at[--axis] = 0;
    if (axis == 0) return points;
  }
}

// Fills an otherwise empty CaseSettings with the point's values and lays it over the base, so the
// scanned values go through the same override step as options.
CaseSettings pointSettings(const CaseSettings& base, const std::vector<ScanAxis>& axes, const ScanPoint& point) {
  CaseSettings options;
  for (size_t i = 0; i < axes.size(); ++i) {
    const ScanAxis& axis = axes[i];
    switch (axis.kind) {
      case ScanAxisKind::kEnergy: {
        const Given<std::string> value = valueOf(axis, point, i);
        // The text was made as the shortest one that reads back to the same float, so stof returns
        // exactly the value stored by readAxis.
        options.energy = Given<float>{std::stof(value.value), value.origin};
        break;
      }
      case ScanAxisKind::kTarget: {
        const Given<std::string> value = valueOf(axis, point, i);
        const TargetSettings target = targetValue(value.value, value.origin).settings;
        // Copied member by member, since options.target also holds the thickness, which belongs to
        // an axis of its own and must not be overwritten by this one.
        options.target.element = target.element;
        options.target.z = target.z;
        options.target.formula = target.formula;
        options.target.material = target.material;
        options.target.density = target.density;
        options.target.pressure = target.pressure;
        break;
      }
      case ScanAxisKind::kCharge: {
        const Given<std::string> value = valueOf(axis, point, i);
        options.charge = Given<int32_t>{std::stoi(value.value), value.origin};
        break;
      }
      case ScanAxisKind::kThickness: {
        const Given<std::string> value = valueOf(axis, point, i);
        options.target.thickness = Given<QuantityValue>{
            {QuantityKind::kArealDensity, static_cast<double>(std::stof(value.value))}, value.origin};
        break;
      }
    }
  }
  return withOverrides(base, options);
}

std::string pointFolderName(const std::vector<ScanAxis>& axes, const ScanPoint& point) {
  std::string name;
  for (size_t i = 0; i < axes.size(); ++i) {
    const std::string& value = axes[i].values[point.at[i]];
    // Only a target given as an atomic number gets the Z: "79" becomes "Z79", while "Au" stands
    // without a prefix.
    const char* prefix = axes[i].kind == ScanAxisKind::kEnergy     ? "E"
                         : axes[i].kind == ScanAxisKind::kCharge    ? "q"
                         : axes[i].kind == ScanAxisKind::kThickness ? "t"
                                                                    : (numberIn(value) ? "Z" : "");
    name += (name.empty() ? "" : "_") + std::string(prefix) + value;
  }
  return name;
}

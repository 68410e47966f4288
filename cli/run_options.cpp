/*
 * Declares the options of a run and turns the parsed values into case settings. addRunOptions
 * binds the options to the fields of a RunOptions and attaches checks that see the text before
 * CLI11 converts it. After parsing, optionSettings copies what was given into a CaseSettings,
 * together with the option's name as its origin, and leaves the rest unset so that other settings
 * can show through. Values that may carry a unit stay text until then and are read by
 * optionQuantity or, for a bare step, by bareNumber. Problems come back as values, and the first
 * one found ends the conversion.
 */
#include "cli/run_options.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cmath>

#include "case/quantities.h"
#include "case/reference_entries.h"
#include "case/strings.h"

namespace {

// What a numeric option reads.
enum class NumberKind { kReal, kWhole, kPositive };

// Refuses a value that is not a number of the kind before CLI11 converts it, so that the message
// says what the option accepts: "--thickness: found "20ug"; accepted: …".
CLI::Validator numberOf(const std::string& accepted, NumberKind kind = NumberKind::kReal) {
  // By CLI11's convention an empty string means the value is accepted and other text is the error
  // message.
  return CLI::Validator(
      [accepted, kind](const std::string& text) {
        const char* first = text.c_str();
        char* end = nullptr;
        // strtol and strtod set errno on a range error but do not reset it on success, so an old
        // ERANGE would refuse a good number.
        errno = 0;
        // strtol stops at the first character that is no decimal digit, so "1.5" and "1e3" leave a
        // rest and are refused as whole numbers.
        const double value = kind == NumberKind::kWhole ? static_cast<double>(std::strtol(first, &end, 10))
                                                        : std::strtod(first, &end);
        // The number has to use up the text: "20ug" stops at "u" and is refused. Empty text needs
        // its own test because end then equals both the start and the end. strtod also reads "inf"
        // and "nan", which count as numbers here; finiteNumber is the check that refuses them.
        const bool read = !text.empty() && end == first + text.size() && errno != ERANGE &&
                          (kind != NumberKind::kPositive || value > 0.0);
        return read ? std::string() : "found \"" + text + "\"; accepted: " + accepted;
      },
      "");
}

void addBodyOption(CLI::App& run, const char* name, std::optional<std::string>& element, const char* help) {
  run.add_option(name, element, help)->type_name("ELEMENT|Z");
}

// A value with a unit as an option gives it; a bare number keeps the float it reads as.
std::optional<Problem> putQuantity(const std::optional<std::string>& option, const std::string& name,
                                   const QuantityKey& key, Setting<QuantityValue>& setting) {
  // An option that was not given leaves the setting as it is, and so does one that cannot be read.
  if (!option) return std::nullopt;
  Outcome<QuantityValue> quantity = optionQuantity(*option, key, name);
  if (const Problem* problem = std::get_if<Problem>(&quantity)) return *problem;
  setting = Given<QuantityValue>{std::get<QuantityValue>(quantity), name};
  return std::nullopt;
}

// The float of a text that is a bare number and nothing else.
std::optional<float> bareNumber(const std::string& text) {
  float value = 0.0f;
  // from_chars ignores the locale and skips neither blanks nor a leading plus, so " 20" and "+20"
  // are not bare numbers. It does accept "inf" and "nan", hence the test for a finite value.
  // Reading straight into a float avoids rounding twice by way of double.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A step option, µg/cm²: a bare number as it reads, a value with a unit converted.
std::optional<Problem> putStep(const std::optional<std::string>& option, const std::string& name,
                               Setting<float>& setting) {
  // A bare step is already in µg/cm² and is stored as the float it reads as, so "2.5" stays 2.5
  // without passing through the conversion below.
  if (option && bareNumber(*option)) {
    setting = Given<float>{*bareNumber(*option), name};
    return std::nullopt;
  }
  Setting<QuantityValue> step;
  if (auto problem = putQuantity(option, name, kStepKey, step)) return problem;
  // The quantity is in mg/cm² here, so 0.002 becomes a step of 2 µg/cm². When the option was not
  // given, step is still empty and the setting stays unset.
  if (step) setting = Given<float>{static_cast<float>(step->value.value * 1000.0), name};
  return std::nullopt;
}

template <typename T>
void put(const std::optional<T>& option, const std::string& name, Setting<T>& setting) {
  // Tests whether a value was given, not what it is: a false flag or a zero counts as given and is
  // stored.
  if (option) {
    setting = Given<T>{*option, name};
  }
}

// Repeats the check for finite values on the converted floats, so it holds for a RunOptions
// however its fields were filled.
std::optional<Problem> nonFinite(const std::optional<float>& option, const std::string& name) {
  if (option && !std::isfinite(*option)) {
    return problemAt(ProblemKind::kInvalidInput, name, std::to_string(*option), "a finite number");
  }
  return std::nullopt;
}

// One --scale "ENTRY NAME=FACTOR" into the factors.
std::optional<Problem> putScale(const std::string& scale, std::array<Setting<float>, kReferenceEntries>& factors) {
  // Splits at the last equals sign: "1s Ionization=1.2" gives the name "1s Ionization" and the
  // factor text "1.2".
  const size_t equals = scale.rfind('=');
  const auto entry = equals == std::string::npos ? std::nullopt : referenceEntryNamed(scale.substr(0, equals));
  float factor = 0.0f;
  // Without an entry there may be no equals sign to count from, so parsing starts at the beginning
  // of the text; the result does not matter, as the missing entry alone leads to the refusal
  // below.
  const char* first = entry ? scale.data() + equals + 1 : scale.data();
  const char* last = scale.data() + scale.size();
  const auto [end, error] = std::from_chars(first, last, factor);
  // The factor has to reach the end of the text, so "1.2x" is refused, and so is an empty factor.
  if (!entry || error != std::errc() || end != last || !std::isfinite(factor)) {
    return problemAt(ProblemKind::kInvalidInput, "--scale", "\"" + scale + "\"",
                     "\"ENTRY NAME=FACTOR\" with one of the 38 entry names of the input review, such as "
                     "\"1s Ionization=1.2\"");
  }
  // A later --scale for the same entry replaces the earlier one. The origin keeps the whole text,
  // so that a message can show which of several --scale options the factor came from.
  factors[static_cast<size_t>(*entry)] = Given<float>{factor, "--scale \"" + scale + "\""};
  return std::nullopt;
}

}  // namespace

// A bare number is accepted only when the key names a unit for it, and is then multiplied by the
// key's scale in double. For a key without such a unit it goes on to readQuantity like other text,
// and what that cannot read is refused with the list of accepted forms.
Outcome<QuantityValue> optionQuantity(const std::string& text, const QuantityKey& key, const std::string& name) {
  const std::optional<float> bare = bareNumber(text);
  if (bare && key.bareUnit != nullptr) return QuantityValue{key.bareKind, static_cast<double>(*bare) * key.bareScale};
  if (const std::optional<QuantityValue> quantity = readQuantity(text, key)) return *quantity;
  return problemAt(ProblemKind::kInvalidInput, name, "\"" + text + "\"", acceptedQuantities(key));
}

// One shared validator, built on first use. It refuses only numbers that do not fit a finite float
// and lets other text pass, so it can also sit on options that take a unit, such as --thickness.
const CLI::Validator& finiteNumber() {
  static const CLI::Validator check(
      [](std::string& text) -> std::string {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // What is no number at all is left to the option's own conversion, which says so.
        if (error == std::errc::invalid_argument || end != text.data() + text.size()) return "";
        // Parsing as double tells a number too large for a float from unreadable text: "1e39" is a
        // finite double above FLT_MAX and is refused, and "1e400" is refused because from_chars
        // reports it as out of range.
        if (error == std::errc() && std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX)) return "";
        return "found " + text + "; accepted: a finite number";
      },
      "", "FINITE");
  return check;
}

// Covers the options the app holds at the time of the call, so it has to run after the last one
// was added.
void refuseUnreadableValues(CLI::App& app) {
  static const CLI::Validator notEmpty(
      [](std::string& text) -> std::string { return text.empty() ? "found an empty value; accepted: a value" : ""; },
      "", "NOT_EMPTY");
  for (CLI::Option* option : app.get_options()) {
    if (option->get_name().empty() || option->get_name() == "--help") continue;
    // An option that expects at least one value must not get an empty one. The others are flags,
    // which can then no longer be turned around by a value, as in --force=false.
    if (option->get_expected_min() > 0) {
      option->check(notEmpty);
    } else {
      option->disable_flag_override();
    }
  }
}

// CLI11 keeps references to the fields of options, and two lambdas capture it, so the object must
// outlive the parsing of run.
void addRunOptions(CLI::App& run, RunOptions& options) {
  run.add_option("case", options.casePath, "Case file (TOML); every input can also be given as an option")
      ->type_name("CASE.toml");
  addBodyOption(run, "--projectile", options.projectile, "Projectile element");
  run.add_option("--charge", options.charge, "Incident charge state")
      ->check(numberOf("the incident charge, a whole number", NumberKind::kWhole));
  run.add_option("--projectile-mass", options.projectileMass, "Projectile mass in u (default: most abundant isotope)")
      ->check(numberOf("the projectile mass in u, a number"));
  run.add_option("--energy", options.energy, "Incident energy in MeV/u")
      ->check(numberOf("the incident energy in MeV/u, a number such as 20 or 11.4"));
  run.add_option("--target", options.target, "Target: element, formula or material (korvel materials lists them)")
      ->type_name("ELEMENT|Z|FORMULA|MATERIAL");
  run.add_option("--target-mass", options.targetMass, "Target mass in u (default: standard atomic weight)")
      ->check(numberOf("the target mass in u, a number"));
  run.add_option("--density", options.density, "Target density in g/cm³ (default: the element's or material's)")
      ->check(numberOf("the target density in g/cm³, a number such as 2.25"));
  run.add_option("--pressure", options.pressure, "Pressure of a gas target with its unit: \"1 bar\", \"760 Torr\"")
      ->type_name("PRESSURE");
  run.add_option("--temperature", options.temperature, "Temperature of a gas target in K (default 293.15)")
      ->check(numberOf("the temperature of a gas target in K, a number such as 293.15"));
  // Bound as text because of the optional unit, so numberOf would be wrong here: it would refuse
  // "88 um". optionSettings reads the value later.
  run.add_option("--thickness", options.thickness, "Target thickness in mg/cm², or with its unit: \"88 um\"")
      ->type_name("THICKNESS");
  run.add_option("--min-step", options.minStep, "Smallest thickness step in µg/cm² (default 1), or with its unit")
      ->type_name("STEP");
  run.add_option("--max-step", options.maxStep, "Largest thickness step in µg/cm² (default 1000), or with its unit")
      ->type_name("STEP");
  run.add_option("--relative-tolerance", options.relative, "Relative tolerance erel of the populations (default 1e-4)")
      ->check(numberOf("the relative tolerance erel, a number such as 1e-4"));
  run.add_option("--absolute-tolerance", options.absolute, "Absolute threshold erabs of the populations (default 1e-7)")
      ->check(numberOf("the absolute threshold erabs, a number such as 1e-7"));
  // Exactly four values are taken together, so the vector holds either none or four after parsing.
  run.add_option("--stopping-points", options.stoppingPoints,
                 "Two points of a straight stopping line: E1 S1 E2 S2 (MeV/u, MeV/(mg/cm²))")
      ->expected(4)
      ->check(numberOf("four numbers E1 S1 E2 S2, energies in MeV/u and stopping powers in MeV/(mg/cm²)"));
  run.add_option("--stopping-table", options.stoppingTable,
                 "Stopping-power table: energy (MeV/u) and stopping power (MeV/(mg/cm²)) per line");
  run.add_option("--stopping", options.stoppingModel,
                 "Energy loss from the built-in stopping model (default) or none; --stopping-points or "
                 "--stopping-table replace the model")
      ->type_name("builtin|off");
  run.add_option("--stopping-charge", options.stoppingCharge,
                 "The ion's charge in the built-in model's Bethe branch (default pierce-blann)")
      ->type_name("pierce-blann|hubert|bare");
  run.add_option("--scale", options.scales, "Scale factor of a reference cross section, \"ENTRY NAME=FACTOR\"")
      ->type_name("ENTRY=FACTOR");
  // The exclamation mark makes --no-classic count negatively: --classic gives 1 and stores true,
  // --no-classic gives -1 and stores false. When neither is given the function is not called and
  // the field stays empty, so the case file decides.
  run.add_flag_function("--classic,!--no-classic", [&options](int64_t count) { options.classic = count > 0; },
                        "Also write the six classic result files to the output folder");
  run.add_flag_function("--full-report,!--short-report", [&options](int64_t count) { options.fullReport = count > 0; },
                        "Classic files: full title page, or reduced printing");
  run.add_option("-o,--output", options.outputFolder, "Output folder (default: korvel-out/CASE)")->type_name("DIR");
  run.add_option("--best", options.best, "Also find the thickness that gives the most of this charge state")
      ->type_name("Q")
      ->check(numberOf("a charge state, a whole number", NumberKind::kWhole));
  // Needs both checks: infinity is greater than 0 and would pass as a positive number, and only
  // finiteNumber refuses it.
  run.add_option("--equilibrium-tolerance", options.equilibriumTolerance,
                 "Equilibrium: every fraction within this many percentage points of the exit distribution")
      ->check(finiteNumber())
      ->check(numberOf("a tolerance in percentage points, a positive number", NumberKind::kPositive))
      ->capture_default_str();
  run.add_flag("--force", options.force,
               "Write into a folder that holds files korvel did not write (they stay untouched)");
  run.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary on the console");
  // The comma splits "png,svg" into two values, and each is checked against the list. Their order
  // matters, because the first format becomes the default of the scripts.
  run.add_option("--plot", options.plotFormats, "Also draw the pictures with gnuplot, in these formats (png, svg, pdf)")
      ->delimiter(',')
      ->check(CLI::IsMember({"png", "svg", "pdf"}))
      ->type_name("FORMAT[,FORMAT...]");
  // get_option throws for a name that was not added, so this list must follow the calls above and
  // use the same spellings.
  for (const char* name : {"--projectile-mass", "--energy", "--target-mass", "--density", "--thickness", "--min-step",
                           "--max-step", "--relative-tolerance", "--absolute-tolerance", "--stopping-points"}) {
    run.get_option(name)->check(finiteNumber());
  }
  // CLI11 applies the exclusion in both directions, so the two sources of stopping powers cannot
  // be combined on one command line.
  run.get_option("--stopping-table")->excludes("--stopping-points");
  refuseUnreadableValues(run);
}

// Returns the first problem in a fixed order: values that are not finite, then quantities with
// units, then scale factors. Settings filled up to that point are dropped with it.
Outcome<CaseSettings> optionSettings(const RunOptions& options) {
  for (const auto& [value, name] : {std::pair{&options.projectileMass, "--projectile-mass"},
                                    std::pair{&options.energy, "--energy"}, std::pair{&options.targetMass, "--target-mass"},
                                    std::pair{&options.density, "--density"},
                                    std::pair{&options.relative, "--relative-tolerance"},
                                    std::pair{&options.absolute, "--absolute-tolerance"}}) {
    if (auto problem = nonFinite(*value, name)) {
      return *problem;
    }
  }
  CaseSettings settings;
  if (options.projectile) nameBody(*options.projectile, "--projectile", settings.projectile);
  put(options.charge, "--charge", settings.charge);
  put(options.projectileMass, "--projectile-mass", settings.projectile.mass);
  put(options.energy, "--energy", settings.energy);
  if (options.target) putTargetName(Given<std::string>{*options.target, "--target"}, settings.target);
  put(options.targetMass, "--target-mass", settings.target.mass);
  put(options.density, "--density", settings.target.density);
  put(options.temperature, "--temperature", settings.target.temperature);
  Setting<QuantityValue> pressure;
  // All four calls run before the loop starts, because they build its list; the loop then reports
  // the first problem in list order, so a bad thickness is named before a bad step.
  for (auto problem : {putQuantity(options.thickness, "--thickness", kThicknessKey, settings.target.thickness),
                       putQuantity(options.pressure, "--pressure", kPressureKey, pressure),
                       putStep(options.minStep, "--min-step", settings.minStep),
                       putStep(options.maxStep, "--max-step", settings.maxStep)}) {
    if (problem) return *problem;
  }
  // The target stores the pressure as a plain number, so it is read into a local quantity first
  // and only its value and origin are carried over.
  if (pressure) settings.target.pressure = Given<double>{pressure->value.value, pressure->origin};
  put(options.relative, "--relative-tolerance", settings.relative);
  put(options.absolute, "--absolute-tolerance", settings.absolute);
  if (options.stoppingPoints.size() == 4) {
    const auto& p = options.stoppingPoints;
    // The values come as E1 S1 E2 S2, so elements 0 and 1 form the first point and elements 2 and
    // 3 the second.
    settings.stoppingPoints = Given<std::array<StoppingPoint, 2>>{{{{p[0], p[1]}, {p[2], p[3]}}}, "--stopping-points"};
  }
  put(options.stoppingTable, "--stopping-table", settings.stoppingTable);
  put(options.stoppingModel, "--stopping", settings.stoppingModel);
  put(options.stoppingCharge, "--stopping-charge", settings.stoppingCharge);
  for (const std::string& scale : options.scales) {
    if (auto problem = putScale(scale, settings.factors)) {
      return *problem;
    }
  }
  // --no-classic arrives as a given false and so can override a true from the case file; only an
  // empty field leaves the file's choice alone.
  put(options.classic, "--classic", settings.classic);
  put(options.fullReport, "--full-report", settings.fullReport);
  return settings;
}

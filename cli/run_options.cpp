#include "cli/run_options.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "case/reference_entries.h"

namespace {

void addBodyOption(CLI::App& run, const char* name, std::optional<std::string>& element, const char* help) {
  run.add_option(name, element, help)->type_name("ELEMENT|Z");
}

template <typename T>
void put(const std::optional<T>& option, const std::string& name, Setting<T>& setting) {
  if (option) {
    setting = Given<T>{*option, name};
  }
}

std::optional<Problem> nonFinite(const std::optional<float>& option, const std::string& name) {
  if (option && !std::isfinite(*option)) {
    return problemAt(ProblemKind::kInvalidInput, name, std::to_string(*option), "a finite number");
  }
  return std::nullopt;
}

// One --scale "ENTRY NAME=FACTOR" into the factors.
std::optional<Problem> putScale(const std::string& scale, std::array<Setting<float>, kReferenceEntries>& factors) {
  const size_t equals = scale.rfind('=');
  const auto entry = equals == std::string::npos ? std::nullopt : referenceEntryNamed(scale.substr(0, equals));
  float factor = 0.0f;
  const char* first = entry ? scale.data() + equals + 1 : scale.data();
  const char* last = scale.data() + scale.size();
  const auto [end, error] = std::from_chars(first, last, factor);
  if (!entry || error != std::errc() || end != last || !std::isfinite(factor)) {
    return problemAt(ProblemKind::kInvalidInput, "--scale", "\"" + scale + "\"",
                     "\"ENTRY NAME=FACTOR\" with one of the 38 entry names of the input review, such as "
                     "\"1s Ionization=1.2\"");
  }
  factors[static_cast<size_t>(*entry)] = Given<float>{factor, "--scale \"" + scale + "\""};
  return std::nullopt;
}

}  // namespace

const CLI::Validator& finiteNumber() {
  static const CLI::Validator check(
      [](std::string& text) -> std::string {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // What is no number at all is left to the option's own conversion, which says so.
        if (error == std::errc::invalid_argument || end != text.data() + text.size()) return "";
        if (error == std::errc() && std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX)) return "";
        return "found " + text + "; accepted: a finite number";
      },
      "", "FINITE");
  return check;
}

void refuseEmptyValues(CLI::App& app) {
  static const CLI::Validator notEmpty(
      [](std::string& text) -> std::string { return text.empty() ? "found an empty value; accepted: a value" : ""; },
      "", "NOT_EMPTY");
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() > 0 && !option->get_name().empty() && option->get_name() != "--help") {
      option->check(notEmpty);
    }
  }
}

void addRunOptions(CLI::App& run, RunOptions& options) {
  run.add_option("case", options.casePath, "Case file (TOML); every input can also be given as an option")
      ->type_name("CASE.toml");
  addBodyOption(run, "--projectile", options.projectile, "Projectile element");
  run.add_option("--charge", options.charge, "Incident charge state");
  run.add_option("--projectile-mass", options.projectileMass, "Projectile mass in u (default: most abundant isotope)");
  run.add_option("--energy", options.energy, "Incident energy in MeV/u");
  addBodyOption(run, "--target", options.target, "Target element");
  run.add_option("--target-mass", options.targetMass, "Target mass in u (default: standard atomic weight)");
  run.add_option("--density", options.density, "Target density in g/cm³ (default: the element's solid density)");
  run.add_option("--thickness", options.thickness, "Target thickness in mg/cm²");
  run.add_option("--min-step", options.minStep, "Smallest thickness step in µg/cm² (default 1)");
  run.add_option("--max-step", options.maxStep, "Largest thickness step in µg/cm² (default 1000)");
  run.add_option("--relative-tolerance", options.relative, "Relative tolerance erel of the populations (default 1e-4)");
  run.add_option("--absolute-tolerance", options.absolute, "Absolute threshold erabs of the populations (default 1e-7)");
  run.add_option("--stopping-points", options.stoppingPoints,
                 "Two points of a straight stopping line: E1 S1 E2 S2 (MeV/u, MeV/(mg/cm²))")
      ->expected(4);
  run.add_option("--stopping-table", options.stoppingTable,
                 "Stopping-power table: energy (MeV/u) and stopping power (MeV/(mg/cm²)) per line");
  run.add_option("--scale", options.scales, "Scale factor of a reference cross section, \"ENTRY NAME=FACTOR\"")
      ->type_name("ENTRY=FACTOR");
  run.add_flag_function("--classic,!--no-classic", [&options](int64_t count) { options.classic = count > 0; },
                        "Also write the six classic result files to the output folder");
  run.add_flag_function("--full-report,!--short-report", [&options](int64_t count) { options.fullReport = count > 0; },
                        "Classic files: full title page, or reduced printing");
  run.add_option("-o,--output", options.outputFolder, "Output folder (default: korvel-out/CASE)")->type_name("DIR");
  run.add_option("--best", options.best, "Also find the thickness that gives the most of this charge state")
      ->type_name("Q");
  run.add_option("--equilibrium-tolerance", options.equilibriumTolerance,
                 "Equilibrium: every fraction within this many percentage points of the exit distribution")
      ->check(finiteNumber())
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  run.add_flag("--force", options.force,
               "Write into a folder that holds files korvel did not write (they stay untouched)");
  run.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary on the console");
  run.add_option("--plot", options.plotFormats, "Also draw the pictures with gnuplot, in these formats (png, svg, pdf)")
      ->delimiter(',')
      ->check(CLI::IsMember({"png", "svg", "pdf"}))
      ->type_name("FORMAT[,FORMAT...]");
  for (const char* name : {"--projectile-mass", "--energy", "--target-mass", "--density", "--thickness", "--min-step",
                           "--max-step", "--relative-tolerance", "--absolute-tolerance", "--stopping-points"}) {
    run.get_option(name)->check(finiteNumber());
  }
  run.get_option("--stopping-table")->excludes("--stopping-points");
  refuseEmptyValues(run);
}

Outcome<CaseSettings> optionSettings(const RunOptions& options) {
  for (const auto& [value, name] : {std::pair{&options.projectileMass, "--projectile-mass"},
                                    std::pair{&options.energy, "--energy"}, std::pair{&options.targetMass, "--target-mass"},
                                    std::pair{&options.density, "--density"}, std::pair{&options.thickness, "--thickness"},
                                    std::pair{&options.minStep, "--min-step"}, std::pair{&options.maxStep, "--max-step"},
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
  if (options.target) nameBody(*options.target, "--target", settings.target);
  put(options.targetMass, "--target-mass", settings.target.mass);
  put(options.density, "--density", settings.density);
  put(options.thickness, "--thickness", settings.thickness);
  put(options.minStep, "--min-step", settings.minStep);
  put(options.maxStep, "--max-step", settings.maxStep);
  put(options.relative, "--relative-tolerance", settings.relative);
  put(options.absolute, "--absolute-tolerance", settings.absolute);
  if (options.stoppingPoints.size() == 4) {
    const auto& p = options.stoppingPoints;
    settings.stoppingPoints = Given<std::array<StoppingPoint, 2>>{{{{p[0], p[1]}, {p[2], p[3]}}}, "--stopping-points"};
  }
  put(options.stoppingTable, "--stopping-table", settings.stoppingTable);
  for (const std::string& scale : options.scales) {
    if (auto problem = putScale(scale, settings.factors)) {
      return *problem;
    }
  }
  put(options.classic, "--classic", settings.classic);
  put(options.fullReport, "--full-report", settings.fullReport);
  return settings;
}

/*
 * Turns the parsed options of one stopping command into a query, has calculateStopping answer it,
 * and prints the answers as text or CSV. Problems travel as values: energiesOf and queryOf return
 * a Problem in place of their result, and stoppingCommand makes one check before anything goes to
 * `out`. The number of rows picks between the two text layouts, while CSV has a single layout.
 * addStoppingOptions has to run, and the command line be parsed, before stoppingCommand reads the
 * options.
 */
#include "cli/stopping_command.h"

#include <ostream>

#include "case/builtin_stopping.h"
#include "case/stopping_calculator.h"
#include "case/strings.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "case/scan_axes.h"
#include "input/exit_status.h"

namespace {

// Applies to calculated values in the text layouts; the energies and thickness asked for are
// echoed with shortestText, so they are not rounded to four digits.
constexpr int kDigits = 4;  // significant digits of the text answers

// The energies of the option: one, a list or a range, read as a scan's energy axis.
Outcome<std::vector<double>> energiesOf(const std::string& text) {
  // Only the energy is set, so the axis read back with front() below is the energy axis.
  ScanSettings given;
  given.energy = Given<std::string>{text, "--energy"};
  Outcome<std::vector<ScanAxis>> axes = scanAxes({}, given);
  if (const Problem* problem = std::get_if<Problem>(&axes)) return *problem;
  std::vector<double> energies;
  for (const std::string& value : std::get<std::vector<ScanAxis>>(axes).front().values) {
    // std::stod throws on text that does not start with a number, so this loop relies on scanAxes
    // having returned a Problem for such input.
    energies.push_back(std::stod(value));
  }
  return energies;
}

Outcome<StoppingQuery> queryOf(const StoppingCommandOptions& options) {
  StoppingQuery query;
  query.projectile = options.projectile;
  query.target = options.target;
  query.keys = {"--projectile", "--target", "--energy", "--projectile-mass", "--thickness"};
  query.projectileMass = options.projectileMass;
  query.thickness = options.thickness;
  // Looked up before the energies are read, so when both options are wrong the charge is the one
  // reported.
  const std::optional<EffectiveCharge> charge = effectiveChargeNamed(options.charge);
  if (!charge) {
    return problemAt(ProblemKind::kInvalidInput, "--stopping-charge", "\"" + options.charge + "\"",
                     kEffectiveChargeNames);
  }
  query.charge = *charge;
  Outcome<std::vector<double>> energies = energiesOf(options.energies);
  if (const Problem* problem = std::get_if<Problem>(&energies)) return *problem;
  query.energies = std::get<std::vector<double>>(std::move(energies));
  return query;
}

// "11.26 MeV/u (0.1389 MeV/u lost, 1.218 %)", or that the ion stops inside the thickness.
std::string afterText(const StoppingAtEnergy& row) {
  // The caller must have checked that row.after is set. A stopped ion has no remaining energy to
  // show, so its range is given instead.
  if (row.after->stopped) return "stops inside (range " + significantText(row.range, kDigits) + " mg/cm²)";
  // Taken from the unrounded energies: from 11.4 to 11.2611 MeV/u the loss is 0.1389, and 100 ·
  // 0.1389 / 11.4 gives 1.218 %. Subtracting the printed 11.26 would give 0.14.
  const double lost = row.energy - row.after->energy;
  return significantText(row.after->energy, kDigits) + " MeV/u (" + significantText(lost, kDigits) + " MeV/u lost, " +
         significantText(100.0 * lost / row.energy, kDigits) + " %)";
}

std::string headline(const StoppingAnswers& answers) {
  return std::string(answers.projectile->symbol) + " (" + fixedText(answers.projectileMass, 3) + " u) in " +
         answers.targetName + ", charge in the Bethe branch: " + effectiveChargeName(answers.charge) + "\n";
}

// The text padded to the width in characters (UTF-8: the bytes that start one).
std::string column(const std::string& text, size_t width) {
  size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. "S_e MeV/(mg/cm²)" has 17
  // bytes but 16 characters, so a width of 18 adds two spaces; counting bytes would shift the
  // column.
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  // Text that fills or exceeds the width still gets one space, which keeps neighbours apart and
  // keeps the unsigned subtraction from wrapping around.
  return text + std::string(characters < width ? width - characters : 1, ' ');
}

// Needs at least one row, and a thickness whenever the row has an `after`, since both are
// dereferenced here.
std::string oneEnergyText(const StoppingAnswers& answers) {
  constexpr size_t kLabel = 25;
  const StoppingAtEnergy& row = answers.rows.front();
  std::string text = headline(answers) + "  at " + shortestText(row.energy) + " MeV/u\n" + "  " +
                     column("electronic stopping S_e", kLabel) + significantText(row.stopping.electronic, kDigits) +
                     " MeV/(mg/cm²)\n" + "  " + column("nuclear stopping S_n", kLabel) +
                     significantText(row.stopping.nuclear, kDigits) + " MeV/(mg/cm²)\n" + "  " +
                     column("range (CSDA)", kLabel) + significantText(row.range, kDigits) + " mg/cm²\n";
  if (row.after) {
    text += "  " + column("after " + shortestText(*answers.thickness) + " mg/cm²", kLabel) + afterText(row) + "\n";
  }
  return text;
}

std::string tableText(const StoppingAnswers& answers) {
  constexpr size_t kWidth = 18;
  std::string text = headline(answers) + column("E MeV/u", kWidth) + column("S_e MeV/(mg/cm²)", kWidth) +
                     column("S_n MeV/(mg/cm²)", kWidth) + column("range mg/cm²", kWidth);
  if (answers.thickness) text += "after " + shortestText(*answers.thickness) + " mg/cm²";
  text += "\n";
  for (const StoppingAtEnergy& row : answers.rows) {
    text += column(shortestText(row.energy), kWidth) +
            column(significantText(row.stopping.electronic, kDigits), kWidth) +
            column(significantText(row.stopping.nuclear, kDigits), kWidth) +
            column(significantText(row.range, kDigits), kWidth);
    // The short form suffices for a stopped ion because the range already stands in the column
    // before it.
    if (row.after) text += row.after->stopped ? "stops inside" : afterText(row);
    text += "\n";
  }
  return text;
}

// One header line with the units, one row per energy, shortest digits; an ion that stops inside
// the thickness has the energy after it 0.
std::string csvText(const StoppingAnswers& answers) {
  std::string text = "energy_MeV_u,electronic_MeV_per_mg_cm2,nuclear_MeV_per_mg_cm2,total_MeV_per_mg_cm2,range_mg_cm2";
  // The header follows answers.thickness and the rows follow row.after, so the two must be set
  // together or the column counts differ.
  if (answers.thickness) text += ",energy_after_MeV_u";
  text += "\n";
  for (const StoppingAtEnergy& row : answers.rows) {
    text += shortestText(row.energy) + "," + shortestText(row.stopping.electronic) + "," +
            shortestText(row.stopping.nuclear) + "," + shortestText(row.stopping.total()) + "," +
            shortestText(row.range);
    if (row.after) text += "," + shortestText(row.after->stopped ? 0.0 : row.after->energy);
    text += "\n";
  }
  return text;
}

}  // namespace

// CLI11 keeps references to the fields of `options` and fills them during parsing, so the struct
// must outlive the parse. The default charge shown in the help is the field's value at the time of
// this call.
void addStoppingOptions(CLI::App& stopping, StoppingCommandOptions& options) {
  stopping.add_option("--projectile", options.projectile, "Projectile element")->required()->type_name("ELEMENT|Z");
  stopping.add_option("--target", options.target, "Target: element, formula or material (korvel materials)")
      ->required()
      ->type_name("ELEMENT|Z|FORMULA|MATERIAL");
  stopping.add_option("--energy", options.energies, "Energy in MeV/u, a list 5,10,20 or a range 1:100:1")
      ->required()
      ->type_name("E|LIST|START:STOP:STEP");
  stopping.add_option("--thickness", options.thickness, "Also the energy after this thickness, mg/cm²");
  stopping.add_option("--projectile-mass", options.projectileMass,
                      "Projectile mass in u (default: most abundant isotope)");
  stopping.add_option("--stopping-charge", options.charge, "The ion's charge in the model's Bethe branch")
      ->type_name("pierce-blann|hubert|bare")
      ->capture_default_str();
  stopping.add_flag("--csv", options.csv, "A CSV table (one header line, shortest digits) instead of text");
  refuseUnreadableValues(stopping);
}

int stoppingCommand(const StoppingCommandOptions& options, std::ostream& out, std::ostream& err) {
  Outcome<StoppingQuery> query = queryOf(options);
  // A problem from the query is rewrapped as an answer's problem, so bad options and failed
  // calculations share the message and exit status below, and calculateStopping runs only on a
  // complete query.
  Outcome<StoppingAnswers> answers =
      std::holds_alternative<Problem>(query) ? Outcome<StoppingAnswers>(std::get<Problem>(query))
                                             : calculateStopping(std::get<StoppingQuery>(query));
  if (const Problem* problem = std::get_if<Problem>(&answers)) {
    err << "korvel stopping: " << problem->message << "\n";
    return exitStatusOf(problem->kind);
  }
  const StoppingAnswers& result = std::get<StoppingAnswers>(answers);
  if (options.csv) {
    out << csvText(result);
  } else {
    // The choice depends on the rows, not on how the option was written: a list or range that
    // yields one energy also gets the labelled block.
    out << (result.rows.size() == 1 ? oneEnergyText(result) : tableText(result));
  }
  return kExitSuccess;
}

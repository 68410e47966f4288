#include "driver/calculation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/classic_program.h"
#include "driver/classic_report.h"
#include "driver_test_support.h"
#include "numerics/linpack.h"
#include "tests/support/captured_console.h"

namespace {

// Runs the classic program in process with the typed lines `typed`; gives how it ended and the
// console output.
struct ProgramRun {
  ProgramEnd end;
  std::string console;
};
// The typed lines are the whole console input of the run and must match the order of the program's
// questions. The output is collected after the program has returned, so it includes any closing
// error message.
ProgramRun runWithInput(const std::string& typed) {
  CapturedConsole captured(typed);
  const FixedClock clock;
  const ProgramEnd end = runClassicProgram(captured.console(), clock);
  return {end, captured.finished()};
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kStars50(50, '*');
// The refusal is matched as a whole block, with its star lines, blank lines and CRLF endings, so a
// change in layout fails the test as well as a change in wording.
const std::string kTooManyElectrons = "\r\n \r\n" + kStars50 + "\r\n too much electrons ...\r\n try again with ZP-Q < 29\r\n" +
                                      kStars50 + "\r\n \r\n";

// Everything a calculation reports, as bytes, so that two runs can be compared bit for bit.
class RecordingObserver final : public CalculationObserver {
 public:
  // The whole cross-section set goes into the record, user factors included, so two runs also have
  // to agree at every refresh and not just in their populations.
  bool crossSections(const CrossSectionRecord& record) override {
    append(record.thickness);
    append(record.energy);
    append(record.Qmean);
    append(record.set);
    return true;
  }
  bool step(const StepRecord& record) override {
    append(record.thickness);
    append(record.energy);
    append(record.populations);
    append(record.fractions.F);
    append(record.fractions.named);
    append(record.fractions.QmOut);
    append(record.mean);
    append(record.QmIn);
    // This is the step count carried by the record. It is part of the bytes, so runs that reach
    // equal populations with different integrator work still compare as different. The member
    // incremented below counts the callbacks instead.
    append(record.steps);
    ++steps;
    return true;
  }
  bool finished(const CalculationEnd& end) override {
    append(end.thickness);
    append(end.finalEnergy);
    return true;
  }

  std::string bytes;
  int32_t steps = 0;

 private:
  template <typename Value>
  void append(const Value& value) {
    // Copies the object as it lies in memory, so -0 and +0 differ while identical NaNs match. Pass
    // only plain values: a string or vector member would record its pointers instead of its
    // contents, and two equal runs would then differ.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
};

struct Recorded {
  CalculationOutcome outcome;
  std::string bytes;
  int32_t steps = 0;
};

// The console, services and observer are local to the call, so concurrent calls share nothing here
// except the inputs they read. The thread test relies on this.
Recorded calculateRecorded(const CalculationInputs& inputs, bool structuredJacobian = true) {
  CapturedConsole captured;
  CalculationServices services{captured.console(), {}, structuredJacobian};
  RecordingObserver observer;
  Recorded r;
  r.outcome = calculate(inputs, services, observer);
  r.bytes = std::move(observer.bytes);
  r.steps = observer.steps;
  return r;
}

// Starts from a default CrossSectionSet, so no user scaling applies. Tests that want a factor, a
// tolerance or an energy loss change the returned inputs afterwards.
CalculationInputs system(float ZP, float Q, float AP, float ZT, float AT, float density, float E, float tmax) {
  return calculationInputs(runInputs(ZP, Q, AP, ZT, AT, density, E, tmax), CrossSectionSet{});
}

// The system with the energy loss through two stopping-power points (MeV/u, MeV/(mg/cm²)).
CalculationInputs withEnergyLoss(CalculationInputs inputs, StoppingPoint first, StoppingPoint second) {
  // In the calls below the two energies lie on either side of the beam energy, for example 15 and
  // 25 around 20 MeV/u. The inputs are a copy, so the loss belongs to the returned system alone.
  inputs.stopping.points = {first, second};
  return inputs;
}

// Bare to 28 electrons, light and heavy targets, with and without the energy loss (whose
// refreshes rebind the rate equations).
std::vector<CalculationInputs> variedSystems() {
  return {
      system(1.0f, 1.0f, 1.0f, 4.0f, 9.012f, 1.85f, 2.0f, 0.02f),      // protons on beryllium
      system(8.0f, 8.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.05f),      // bare oxygen on carbon
      system(6.0f, 5.0f, 12.0f, 79.0f, 196.97f, 19.3f, 2.0f, 0.05f),   // hydrogen-like carbon on gold
      withEnergyLoss(system(18.0f, 16.0f, 40.0f, 4.0f, 9.012f, 1.85f, 10.0f, 0.3f), {8.0f, 8.0f}, {12.0f, 6.5f}),
      system(26.0f, 20.0f, 56.0f, 29.0f, 63.55f, 8.96f, 100.0f, 0.1f),  // iron on copper
      system(36.0f, 26.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.5f),     // the shipped krypton
      withEnergyLoss(system(36.0f, 26.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.5f), {15.0f, 31.0f}, {25.0f, 21.5f}),
      system(18.0f, 10.0f, 40.0f, 13.0f, 26.98f, 2.7f, 10.0f, 0.3f),    // argon on aluminium
      withEnergyLoss(system(54.0f, 40.0f, 131.0f, 79.0f, 196.97f, 19.3f, 50.0f, 0.3f), {40.0f, 24.0f},
                     {60.0f, 18.5f}),                                   // 14 electrons on gold
      system(36.0f, 8.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.2f),      // 28-electron krypton
      withEnergyLoss(system(54.0f, 26.0f, 131.0f, 6.0f, 12.01f, 2.0f, 50.0f, 0.5f), {40.0f, 39.0f},
                     {60.0f, 28.0f}),                                   // 28-electron xenon
      withEnergyLoss(system(92.0f, 64.0f, 238.0f, 6.0f, 12.01f, 2.0f, 20.0f, 1.0f), {15.0f, 137.0f},
                     {25.0f, 117.0f}),                                  // 28-electron uranium
  };
}

}  // namespace

TEST(Calculation, TwentyNineElectronsAreRefusedAndTheReviewRunsAgain) {
  ScratchDirectory scratch;
  // 36 - 7 leaves 29 electrons, one more than the 28 that the six subshells hold.
  RunParameters inputs = runInputs(36.0f, 7.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.01f);
  inputs.minStep = 1.0f;
  writeParameterLines(inputs);
  // First review: no change anywhere. Second review: change only the charge, to 7.1 (28.9
  // electrons, truncated to 28).
  const std::string firstReview = "\n\n\n\n";
  // An empty line keeps the value on offer, and 7.1 has to arrive exactly at the charge question.
  // Adding, removing or reordering a question in the review shifts these answers, so the string
  // must change with it.
  const std::string secondReview = "y\n\ny\n7.1\n\n\n\n\n\n\n\n\n\n\n\n\n";
  const ProgramRun run = runWithInput(firstReview + secondReview);
  EXPECT_EQ(run.end, ProgramEnd::Completed);
  EXPECT_EQ(occurrences(run.console, kTooManyElectrons), 1u);
  EXPECT_LT(run.console.find(kTooManyElectrons), run.console.find("Projectile charge ="));
  EXPECT_EQ(occurrences(run.console, " achieved thickness="), 10u);
  EXPECT_NE(run.console.find("Think to save or rename these results ! "), std::string::npos);
  // The names are relative, so the scratch directory must stay the working directory until these
  // checks are done.
  for (const char* name : {"KOR06.PRN", "KOR713.PRN", "KOR1420.PRN", "KOR2128.PRN", "KORPIED.PRN", "POPMEAN.PRN"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
}

TEST(Calculation, RunsThatCannotStartEndWithTheirMessageAndNoResultFiles) {
  struct Case {
    const char* what;
    bool withFile;
    RunParameters inputs;
    ProgramEnd end;
    std::string message;
  };
  // This system has 18 - 10 = 8 electrons and differs from an accepted one in its zero step, so
  // the refusal can be put down to the step.
  RunParameters zeroStep = runInputs(18.0f, 10.0f, 40.0f, 6.0f, 12.01f, 2.0f, 10.0f, 0.01f);
  zeroStep.minStep = 0.0f;
  const Case cases[] = {
      {"no parameter file", false, {}, ProgramEnd::InputFileProblem, "iflag=2 !! Input data file problem"},
      {"29 electrons", true, runInputs(36.0f, 7.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.01f),
       ProgramEnd::InputsRefused, "too much electrons ...\r\n try again with ZP-Q < 29"},
      {"zero minimum step", true, zeroStep, ProgramEnd::InputsRefused, "try again with corrected values"},
  };
  for (const Case& c : cases) {
    // A new directory per case keeps a parameter or result file of one case from being seen by the
    // next. The first case depends on this, as it needs a directory without a parameter file.
    ScratchDirectory scratch;
    if (c.withFile) writeParameterLines(c.inputs);
    const ProgramRun run = runWithInput("");
    EXPECT_EQ(run.end, c.end) << c.what;
    EXPECT_NE(run.console.find(c.message), std::string::npos) << c.what << "\n" << run.console;
    EXPECT_FALSE(std::filesystem::exists("KOR06.PRN")) << c.what;
  }
}

TEST(Calculation, ProgramFailuresComeBackToTheCallerWithTheirMessages) {
  const RunParameters oxygen = runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f);
  {
    ScratchDirectory scratch;
    writeParameterLines(oxygen);
    // The word arrives where a number is asked for. The check on the end of the output also
    // requires that nothing is printed after the error message.
    const ProgramRun run = runWithInput("y\n\n\n\ny\nfast\n");
    EXPECT_EQ(run.end, ProgramEnd::InputError);
    EXPECT_TRUE(run.console.ends_with(" Input error: a number was expected, but \"fast\" was typed.\r\n"))
        << run.console;
  }
  {
    ScratchDirectory scratch;
    writeParameterLines(oxygen);
    // A directory that already has the file's name makes opening it for writing fail, without
    // depending on the access rights of the user who runs the tests.
    std::filesystem::create_directory("KOR713.PRN");
    const ProgramRun run = runWithInput("");
    EXPECT_EQ(run.end, ProgramEnd::OutputFailed);
    EXPECT_TRUE(run.console.ends_with(" cannot open result file KOR713.PRN\r\n")) << run.console;
  }
}

TEST(Calculation, FailuresOfTheCalculationAreStatusesWithTheirMessage) {
  CalculationInputs fatal = system(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f);
  fatal.erel = -1.0e-3f;  // the integrator refuses a negative tolerance with a fatal message
  const Recorded stopped = calculateRecorded(fatal);
  EXPECT_EQ(stopped.outcome.status, CalculationStatus::NumericalFatal);
  // The failure comes before the first interval is reported, so the observer must not have
  // received any step.
  EXPECT_EQ(stopped.steps, 0);

  CalculationInputs stiff = system(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 1.0f);
  // A relative tolerance of 6.0e-8 is about half the spacing of floats just above 1, 1.19e-7, so
  // single-precision steps cannot meet it.
  stiff.erel = 6.0e-8f;
  stiff.erabs = 1.0e-3f;
  const Recorded failed = calculateRecorded(stiff);
  EXPECT_EQ(failed.outcome.status, CalculationStatus::IntegrationFailed);
  EXPECT_EQ(failed.outcome.MSTATE, 4);
  // The outcome's message uses bare line feeds, whereas the console version of the same text,
  // checked further down, ends its lines with CRLF.
  EXPECT_EQ(failed.outcome.message,
            "problem integrating with QDIFF\n you are probably asking too much accuracy ...\n"
            " try again with larger uncertainties\n");

  CalculationInputs refused = system(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.02f);
  // Nine charges on a nucleus of 8 would mean -1 electrons. The value is set after the inputs are
  // built, so the refusal has to come from calculate itself.
  refused.projectileCharge = 9.0f;
  const Recorded charge = calculateRecorded(refused);
  EXPECT_EQ(charge.outcome.status, CalculationStatus::InputsRefused);
  EXPECT_NE(charge.outcome.message.find(" incident charge =       9.000000 : it must not exceed ZP ="),
            std::string::npos)
      << charge.outcome.message;
}

TEST(Calculation, SystemsRunInThreadsGiveTheResultsOfEachRunAlone) {
  CalculationInputs withLoss = system(36.0f, 26.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.5f);
  withLoss.stopping.points = {{15.0f, 31.0f}, {25.0f, 21.5f}};
  CalculationInputs adjusted = system(18.0f, 10.0f, 40.0f, 13.0f, 26.98f, 2.7f, 10.0f, 0.3f);
  // Doubles the 1s ionization of one system, which would expose user factors leaking into the
  // systems that run beside it.
  adjusted.userFactor[12] = 2.0f;
  const std::vector<CalculationInputs> systems = {
      system(36.0f, 26.0f, 84.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.2f),  // krypton on carbon
      withLoss,
      system(8.0f, 8.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 0.05f),      // bare oxygen
      system(1.0f, 1.0f, 1.0f, 4.0f, 9.012f, 1.85f, 2.0f, 0.02f),      // protons on beryllium
      system(92.0f, 64.0f, 238.0f, 6.0f, 12.01f, 2.0f, 20.0f, 0.1f),  // 28-electron uranium
      system(54.0f, 40.0f, 131.0f, 79.0f, 196.97f, 19.3f, 50.0f, 0.1f),  // xenon on gold
      adjusted,
      system(26.0f, 20.0f, 56.0f, 29.0f, 63.55f, 8.96f, 100.0f, 0.1f),   // iron on copper
  };
  std::vector<Recorded> alone;
  // The sequential runs are finished before any thread starts, so they serve as an undisturbed
  // reference.
  for (const CalculationInputs& inputs : systems) alone.push_back(calculateRecorded(inputs));
  // Sized before the threads start, so each thread writes to its own element and the vector does
  // not reallocate under them.
  std::vector<Recorded> together(systems.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < systems.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. The vectors are
    // captured by reference and outlive the threads, which are joined before the results are read.
    threads.emplace_back([&, i] { together[i] = calculateRecorded(systems[i]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < systems.size(); ++i) {
    EXPECT_EQ(alone[i].outcome.status, CalculationStatus::Completed) << "system " << i << alone[i].outcome.message;
    // Guards against a hollow match: two runs that stopped early could agree on almost empty
    // records.
    EXPECT_GT(alone[i].steps, 5) << "system " << i;
    // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print both binary strings on
    // failure.
    EXPECT_TRUE(together[i].bytes == alone[i].bytes) << "system " << i;
  }
}

TEST(Calculation, TheJacobianOfTheReadingRowsGivesThePopulationsOfTheFullEvaluation) {
  // Every population after every interval, the cross sections of every refresh and the
  // integrator's steps must be the same bits.
  const std::vector<CalculationInputs> systems = variedSystems();
  for (size_t i = 0; i < systems.size(); ++i) {
    const Recorded structured = calculateRecorded(systems[i], true);
    const Recorded full = calculateRecorded(systems[i], false);
    EXPECT_EQ(full.outcome.status, CalculationStatus::Completed) << "system " << i << full.outcome.message;
    EXPECT_GT(full.steps, 5) << "system " << i;
    EXPECT_EQ(structured.steps, full.steps) << "system " << i;
    EXPECT_TRUE(structured.bytes == full.bytes) << "system " << i;
  }
}

TEST(Calculation, EveryIterationMatrixIsFactoredToTheBitsOfTheDenseElimination) {
  // SGEFA over the non-zero blocks, checked against the dense LINPACK loops on every matrix
  // the integrator factors in whole runs: entries (zero signs included), pivots and INFO; and
  // SGESL within the factors' extents against the solution over every row.
  FactorizationCheck check;
  checkFactorizations(&check);
  for (const CalculationInputs& inputs : variedSystems()) {
    EXPECT_EQ(calculateRecorded(inputs).outcome.status, CalculationStatus::Completed);
  }
  checkFactorizations(nullptr);
  EXPECT_GT(check.factorizations, 100);
  EXPECT_EQ(check.mismatches, 0);
  EXPECT_GT(check.solves, check.factorizations);
  EXPECT_EQ(check.solveMismatches, 0);
}

TEST(Calculation, IntegrationFailureIsExplainedByItsState) {
  struct Case {
    int32_t MSTATE;
    std::string lines;
  };
  const Case cases[] = {
      {3, "problem integrating with QDIFF\r\n more than 1000 iterations have been atempted ...\r\n"
          " try reducing maximum step size\r\n"},
      {4, "problem integrating with QDIFF\r\n you are probably asking too much accuracy ...\r\n"
          " try again with larger uncertainties\r\n"},
      // The two texts make one free-form line, continued where it reaches the line width.
      {5, "problem integrating with QDIFF\r\n for some reason, the problem is very stiff and cannot be solved "
          "with the prese\r\nnt integration routine\r\n"},
  };
  // Calling the reporter directly covers states 3 and 5 without needing an integration that ends
  // in them. In state 5 the joined text breaks after 79 characters, leading blank included, which
  // falls inside the word "present"; the rest continues without a leading blank.
  for (const Case& c : cases) {
    CapturedConsole captured;
    reportIntegrationFailure(c.MSTATE, captured.console());
    EXPECT_EQ(captured.finished(), c.lines) << c.MSTATE;
  }
}

TEST(Calculation, AnIntegrationFailureLeavesTheResultLinesWrittenSoFarWithoutTrailers) {
  ScratchDirectory scratch;
  RunParameters params = runInputs(8.0f, 5.0f, 16.0f, 6.0f, 12.01f, 2.0f, 5.0f, 1.0f);
  params.erel = 6.0e-8f;  // beyond single precision: the integrator gives up after a few steps
  params.erabs = 1.0e-3f;
  const CrossSectionSet reviewed;
  CapturedConsole captured;
  const FixedClock clock;
  // The report is the observer here and writes the result files into the scratch directory. The
  // console, clock, parameters and set it is given are declared before it and so outlive it.
  ClassicReport report(captured.console(), clock, params, reviewed);
  CalculationServices services{captured.console(), {}};
  const CalculationOutcome outcome = calculate(calculationInputs(params, reviewed), services, report);
  EXPECT_EQ(outcome.status, CalculationStatus::IntegrationFailed);
  // The report is still alive at this point, so the lines must already have reached the file when
  // calculate returns, without help from a destructor.
  const std::vector<std::string> lines = readCrLfLines("KOR06.PRN");
  // Stops the test if the file holds little or nothing, since lines.back() needs at least one
  // line.
  ASSERT_GT(lines.size(), 60u);
  // The last line is the data line of the last step reached, short of the maximum thickness.
  EXPECT_LT(std::stof(lines.back().substr(0, 9)), 1000.0f) << lines.back();
  for (const std::string& line : lines) EXPECT_EQ(line.find("final energy"), std::string::npos);
}

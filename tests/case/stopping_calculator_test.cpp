/*
 * Checks calculateStopping from a query to its answers or its Problem. uraniumInCarbon gives a
 * valid query, and the tests change one or two of its fields before asking again. Answers are
 * compared with fixed numbers, with each other when the mass is doubled, and with a weighted sum
 * of the elements for compounds. Refused queries are held to their kind and their whole message.
 */
#include "case/stopping_calculator.h"

#include <gtest/gtest.h>

#include "tests/support/outcome.h"

namespace {

// The values are chosen to reach both outcomes: 5 mg/cm² lies below the range at 11.4 MeV/u, about
// 24.63, and above the range at 1.0. The energies fall, so an answer sorted by energy would show,
// and the two names cover a lower-case symbol and an atomic number.
StoppingQuery uraniumInCarbon() {
  StoppingQuery query;
  query.projectile = "u";
  query.target = "6";
  query.energies = {11.4, 1.0};
  query.thickness = 5.0;
  return query;
}

// Symbols in any letter case or atomic numbers; the projectile's mass is its most abundant
// isotope's unless given; one row per energy in the order asked, with the energy after the
// thickness or that the ion stops inside it.
TEST(StoppingCalculator, AnswersEveryEnergyForTheNamedIonAndTarget) {
  const StoppingAnswers answers = valueOf(calculateStopping(uraniumInCarbon()));
  ASSERT_NE(answers.projectile, nullptr);
  EXPECT_EQ(answers.projectile->Z, 92);
  ASSERT_EQ(answers.target.size(), 1u);
  EXPECT_EQ(answers.target[0]->Z, 6);
  EXPECT_DOUBLE_EQ(answers.projectileMass, 238.0507884);
  ASSERT_EQ(answers.rows.size(), 2u);
  EXPECT_EQ(answers.rows[0].energy, 11.4);
  EXPECT_NEAR(answers.rows[0].range, 24.63, 0.01);
  ASSERT_TRUE(answers.rows[0].after);
  EXPECT_FALSE(answers.rows[0].after->stopped);
  EXPECT_LT(answers.rows[0].after->energy, 11.4);
  EXPECT_GT(answers.rows[0].stopping.electronic, 100.0 * answers.rows[0].stopping.nuclear);
  EXPECT_LT(answers.rows[1].range, 5.0);
  EXPECT_TRUE(answers.rows[1].after->stopped);

  // The mass enters the energy loss per u: a heavier ion of the same velocity goes further.
  StoppingQuery heavier = uraniumInCarbon();
  // At the same energy per u, twice the mass carries twice the energy against nearly the same
  // stopping, so the range should come near 2 × 24.63 = 49.26. The tolerance is 2 % of the single
  // range, about 0.49.
  heavier.projectileMass = 2.0 * 238.0507884;
  // Without a thickness there is no energy after the target to report, so the row's after stays
  // empty.
  heavier.thickness.reset();
  const StoppingAnswers twice = valueOf(calculateStopping(heavier));
  EXPECT_NEAR(twice.rows[0].range, 2.0 * answers.rows[0].range, 0.02 * answers.rows[0].range);
  EXPECT_FALSE(twice.rows[0].after);
}

// Builds the parts of a compound from pairs of name and mass part. The third member, such as
// "target[H]", is the keyword with which a problem of that part begins.
std::vector<TargetPart> parts(std::initializer_list<std::pair<const char*, double>> massFractions) {
  std::vector<TargetPart> given;
  for (const auto& [element, part] : massFractions) {
    given.push_back({element, part, std::string("target[") + element + "]"});
  }
  return given;
}

// A compound by Bragg's rule: water's stopping per mass lies between those of its elements,
// weighted by their mass fractions; by mass parts, formula or material alike, each named in
// the headline as the case names it.
TEST(StoppingCalculator, ACompoundTargetByMassPartsFormulaOrMaterial) {
  StoppingQuery query = uraniumInCarbon();
  // Mass parts need not sum to 1: these sum to 8.937, which is why the expected value below
  // divides by it.
  query.target = parts({{"H", 1.0}, {"O", 7.937}});
  const StoppingAnswers water = valueOf(calculateStopping(query));
  ASSERT_EQ(water.target.size(), 2u);
  EXPECT_EQ(water.targetName, "H-O by mass");
  // The query is reused with another target, so ion and energies stay the same and the three
  // stopping powers can be compared.
  query.target = "H";
  const double hydrogen = valueOf(calculateStopping(query)).rows[0].stopping.electronic;
  query.target = "O";
  const double oxygen = valueOf(calculateStopping(query)).rows[0].stopping.electronic;
  const double expected = (hydrogen + 7.937 * oxygen) / 8.937;
  EXPECT_NEAR(water.rows[0].stopping.electronic, expected, 1e-9 * hydrogen);

  // A formula is echoed as it was typed, while a material gets the spelling of its table and its
  // formula. Here the mass ratio comes from atomic masses, about 15.999 / 2.016 = 7.936 instead of
  // 7.937, so the tolerance is wider than above.
  for (const auto& [name, headline] : {std::pair{"OH2", "OH2"}, std::pair{"Water", "water (H2O)"}}) {
    query.target = name;
    const StoppingAnswers named = valueOf(calculateStopping(query));
    EXPECT_EQ(named.targetName, headline);
    EXPECT_NEAR(named.rows[0].stopping.electronic, expected, 1e-3 * expected) << name;
  }
  query.target = "havar";
  const StoppingAnswers havar = valueOf(calculateStopping(query));
  EXPECT_EQ(havar.targetName, "havar");
  EXPECT_GT(havar.target.size(), 4u);
  query.target = "c";
  EXPECT_EQ(valueOf(calculateStopping(query)).targetName, "Carbon");
}

TEST(StoppingCalculator, ProblemsNameTheKeywordWhatWasFoundAndWhatIsAccepted) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(StoppingQuery&);
    ProblemKind kind;
    const char* message;
  };
  // The same 93 is refused by the model as a whole target but is invalid input as a part of a
  // compound. One energy out of range refuses the whole query: 10 is accepted, and the message
  // names 1500.
  const Case cases[] = {
      {"unknown projectile", [](StoppingQuery& q) { q.projectile = "Kx"; }, ProblemKind::kInvalidInput,
       "projectile: found \"Kx\"; accepted: the symbol of an element from H to U, or its atomic number"},
      {"target above uranium", [](StoppingQuery& q) { q.target = "93"; }, ProblemKind::kRefusedByModel,
       "target: found 93; accepted: an atomic number from 1 to 92"},
      {"target part above uranium", [](StoppingQuery& q) { q.target = parts({{"93", 1.0}}); },
       ProblemKind::kInvalidInput,
       "target[93]: found \"93\"; accepted: the symbol of an element from H to U, or its atomic number"},
      {"no target part", [](StoppingQuery& q) { q.target = std::vector<TargetPart>{}; }, ProblemKind::kInvalidInput,
       "target: found nothing; accepted: an element, or the elements of a compound"},
      {"zero mass fraction", [](StoppingQuery& q) { q.target = parts({{"H", 0.112}, {"O", 0.0}}); },
       ProblemKind::kInvalidInput, "target[O]: found 0; accepted: a mass fraction above 0"},
      {"no energy", [](StoppingQuery& q) { q.energies.clear(); }, ProblemKind::kInvalidInput,
       "energy: found nothing; accepted: one or more energies in MeV/u"},
      {"energy beyond the model", [](StoppingQuery& q) { q.energies = {10.0, 1500.0}; }, ProblemKind::kRefusedByModel,
       "energy: found 1500; accepted: energies from 0.01 to 1000 MeV/u, those of the stopping model"},
      {"zero mass", [](StoppingQuery& q) { q.projectileMass = 0.0; }, ProblemKind::kRefusedByModel,
       "projectile_mass: found 0; accepted: a positive mass in u"},
      {"negative thickness", [](StoppingQuery& q) { q.thickness = -1.0; }, ProblemKind::kInvalidInput,
       "thickness: found -1; accepted: a thickness of 0 mg/cm² or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from a fresh valid query, so the change it makes is the one thing wrong with
    // it.
    StoppingQuery query = uraniumInCarbon();
    c.change(query);
    const auto answers = calculateStopping(query);
    ASSERT_TRUE(std::holds_alternative<Problem>(answers));
    EXPECT_EQ(std::get<Problem>(answers).kind, c.kind);
    EXPECT_EQ(std::get<Problem>(answers).message, c.message);
  }
}

}  // namespace

#include "case/stopping_calculator.h"

#include <gtest/gtest.h>

#include "tests/support/outcome.h"

namespace {

StoppingQuery uraniumInCarbon() {
  StoppingQuery query;
  query.projectile = "u";
  query.target = {{"6", 1.0}};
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
  heavier.projectileMass = 2.0 * 238.0507884;
  heavier.thickness.reset();
  const StoppingAnswers twice = valueOf(calculateStopping(heavier));
  EXPECT_NEAR(twice.rows[0].range, 2.0 * answers.rows[0].range, 0.02 * answers.rows[0].range);
  EXPECT_FALSE(twice.rows[0].after);
}

// A compound by Bragg's rule: water's stopping per mass lies between those of its elements,
// weighted by their mass fractions.
TEST(StoppingCalculator, ACompoundTargetByMassFractions) {
  StoppingQuery query = uraniumInCarbon();
  query.target = {{"H", 0.112}, {"O", 0.888}};
  const StoppingAnswers water = valueOf(calculateStopping(query));
  ASSERT_EQ(water.target.size(), 2u);
  query.target = {{"H", 1.0}};
  const double hydrogen = valueOf(calculateStopping(query)).rows[0].stopping.electronic;
  query.target = {{"O", 1.0}};
  const double oxygen = valueOf(calculateStopping(query)).rows[0].stopping.electronic;
  EXPECT_NEAR(water.rows[0].stopping.electronic, 0.112 * hydrogen + 0.888 * oxygen, 1e-9 * hydrogen);
}

TEST(StoppingCalculator, ProblemsNameTheKeywordWhatWasFoundAndWhatIsAccepted) {
  struct Case {
    const char* what;
    void (*change)(StoppingQuery&);
    ProblemKind kind;
    const char* message;
  };
  const Case cases[] = {
      {"unknown projectile", [](StoppingQuery& q) { q.projectile = "Kx"; }, ProblemKind::kInvalidInput,
       "projectile: found \"Kx\"; accepted: the symbol of an element from H to U, or its atomic number"},
      {"target above uranium", [](StoppingQuery& q) { q.target = {{"93", 1.0}}; }, ProblemKind::kInvalidInput,
       "target: found \"93\"; accepted: the symbol of an element from H to U, or its atomic number"},
      {"no target", [](StoppingQuery& q) { q.target.clear(); }, ProblemKind::kInvalidInput,
       "target: found nothing; accepted: an element, or the elements of a compound"},
      {"zero mass fraction", [](StoppingQuery& q) { q.target = {{"H", 0.112}, {"O", 0.0}}; },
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
    StoppingQuery query = uraniumInCarbon();
    c.change(query);
    const auto answers = calculateStopping(query);
    ASSERT_TRUE(std::holds_alternative<Problem>(answers));
    EXPECT_EQ(std::get<Problem>(answers).kind, c.kind);
    EXPECT_EQ(std::get<Problem>(answers).message, c.message);
  }
}

}  // namespace

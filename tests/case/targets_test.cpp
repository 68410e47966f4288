// Targets as a case names them: elements, formulas, mass fractions, materials, gases and stacks
// of layers, with their thicknesses in any unit, and the problems of each.
#include <gtest/gtest.h>

#include <string>

#include "case/case.h"
#include "case/case_file.h"
#include "case/elements.h"
#include "tests/support/outcome.h"

namespace {

constexpr const char* kProjectile = "[projectile]\nelement = \"Kr\"\ncharge = 26\nenergy = 20.0\n";

// Takes a target text through both stages. A problem of the reader returns at once, and a text
// that parses goes on to resolveCase, so the caller sees the first problem whichever stage found
// it.
Outcome<CaseInputs> resolved(const std::string& target) {
  auto parsed = parseCase(std::string(kProjectile) + target, "case.toml", "cases");
  if (const Problem* problem = std::get_if<Problem>(&parsed)) return *problem;
  return resolveCase(std::get<CaseSettings>(parsed));
}

CaseInputs inputsOf(const std::string& target) { return valueOf(resolved(target)); }

// The fallback text cannot match an expected message, since those begin with "case.toml", so a
// target that is wrongly accepted fails its comparison.
std::string messageOf(const std::string& target) {
  const auto outcome = resolved(target);
  if (const Problem* problem = std::get_if<Problem>(&outcome)) return problem->message;
  return "no problem";
}

TEST(Targets, EachFormResolvesToItsElementsMassAndDensity) {
  // A plain [target] becomes the one layer of the inputs, so at(0) reaches it and throws if there
  // is none. The name comes back in the table's spelling although it was typed in capitals.
  const TargetInputs mylar = inputsOf("[target]\nmaterial = \"MYLAR\"\nthickness = 1\n").layers.at(0);
  EXPECT_EQ(mylar.form, TargetForm::kMaterial);
  EXPECT_EQ(mylar.name, "mylar");
  EXPECT_EQ(mylar.density, 1.40f);
  ASSERT_EQ(mylar.elements.size(), 3u);
  // Mylar has 10 C, 8 H and 4 O, 22 atoms in all, so carbon's share of the atoms is 10/22. The
  // mass fraction is taken from the result itself, which leaves the atomic number and the share of
  // atoms as what this line tests.
  EXPECT_EQ(mylar.elements[0], (TargetElement{6, 10.0f / 22.0f, mylar.elements[0].massFraction}));
  // The mass of a compound is the mean over its atoms, here 192.17 / 22, about 8.735 u, and not
  // the mass of the whole formula unit.
  EXPECT_NEAR(mylar.mass, (10 * 12.011 + 8 * 1.008 + 4 * 15.999) / 22, 1e-5);

  const TargetInputs polyethylene = inputsOf("[target]\nformula = \"CH2\"\ndensity = 0.94\nthickness = 1\n").layers.at(0);
  EXPECT_EQ(polyethylene.form, TargetForm::kFormula);
  EXPECT_EQ(polyethylene.density, 0.94f);

  const TargetInputs havar =
      inputsOf("[target]\nmass_fractions = {Co = 0.425, Cr = 0.2, Ni = 0.13, Fe = 0.175, W = 0.028, Mo = 0.024, "
               "Mn = 0.016, C = 0.002}\ndensity = 8.3\nthickness = 2\n")
          .layers.at(0);
  EXPECT_EQ(havar.form, TargetForm::kMassFractions);
  EXPECT_EQ(havar.elements.size(), 8u);
  // The eight given fractions sum to 1, so cobalt's 0.425 has to come through unchanged but for
  // rounding.
  EXPECT_NEAR(havar.elements[0].massFraction, 0.425, 1e-12);
}

// A formula of one element is calculated as a compound, but with the element's inputs exactly.
TEST(Targets, AFormulaOfOneElementHasTheElementsInputs) {
  const TargetInputs element = inputsOf("[target]\nelement = \"C\"\nthickness = 1\n").layers.at(0);
  const TargetInputs formula = inputsOf("[target]\nformula = \"C\"\nthickness = 1\n").layers.at(0);
  // The form is what still differs from the element; the three comparisons below are exact, with
  // no tolerance for a mean taken over one element.
  EXPECT_EQ(formula.form, TargetForm::kFormula);
  EXPECT_EQ(formula.elements, element.elements);
  EXPECT_EQ(formula.mass, element.mass);
  EXPECT_EQ(formula.density, element.density);
}

TEST(Targets, ThicknessesInAnyUnitAndGasesByTheirPressure) {
  // Gives the thickness in mg/cm², the unit in which a layer keeps it. A length needs the density:
  // 88 µm is 88e-4 cm, times 2.26 g/cm³ and 1000 mg/g gives about 19.89. The expected value below
  // widens 2.26f to double first, because the density is held in single precision and an exact
  // comparison would notice the difference.
  const auto thickness = [](const std::string& target) { return inputsOf(target).layers.at(0).thickness; };
  EXPECT_EQ(thickness("[target]\nelement = \"C\"\nthickness = \"20000 ug/cm2\"\n"), 20.0f);
  EXPECT_EQ(thickness("[target]\nelement = \"C\"\nthickness = \"20 mg/cm2\"\n"), 20.0f);
  // 88 µm of carbon of 2.26 g/cm³.
  EXPECT_EQ(thickness("[target]\nelement = \"C\"\nthickness = \"88 um\"\n"), static_cast<float>(88e-4 * static_cast<double>(2.26f) * 1000.0));

  const TargetInputs nitrogen =
      inputsOf("[target]\nformula = \"N2\"\npressure = \"760 Torr\"\ntemperature = 273.15\nthickness = \"5 cm\"\n").layers.at(0);
  // 28.014 g/mol at 1 atm and 0 °C: 1.2498 mg/cm³.
  EXPECT_NEAR(nitrogen.density, 1.2498e-3, 1e-7);
  // 760 Torr is one atmosphere, kept in Pa; the comparison is exact, so the conversion must not
  // lose a digit.
  EXPECT_EQ(nitrogen.pressure, 101325.0);
  EXPECT_EQ(nitrogen.temperature, 273.15);
  // The length is turned into areal density with the density found from the pressure: 5 cm ×
  // 1.2498 mg/cm³ is about 6.249 mg/cm². The gas density therefore has to be known before the
  // thickness is resolved.
  EXPECT_NEAR(nitrogen.thickness, 5 * 1.2498, 1e-3);
  EXPECT_EQ(inputsOf("[target]\nmaterial = \"argon\"\npressure = \"100 mbar\"\nthickness = 1\n").layers.at(0).temperature,
            kDefaultGasTemperature);
  // A noble gas may be named as its element.
  EXPECT_NEAR(inputsOf("[target]\nelement = \"He\"\npressure = \"1 atm\"\nthickness = 1\n").layers.at(0).density,
              1.6639e-4, 1e-8);
}

TEST(Targets, ProblemsNameTheKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"[target]\nformula = \"C10H8Q4\"\ndensity = 1.4\nthickness = 1\n",
       "case.toml:6:11: target.formula: found \"C10H8Q4\" (\"Q\", which is no element symbol)"},
      {"[target]\nmass_fractions = {Co = 0.5, Cr = 0.4}\ndensity = 8\nthickness = 1\n",
       "case.toml:6:18: target.mass_fractions: found fractions that sum to 0.9"},
      {"[target]\nmaterial = \"nitrogen\"\nthickness = 1\n", "case.toml: target.pressure: found nothing; accepted: the pressure of the gas nitrogen"},
      {"[target]\nformula = \"CH2\"\nthickness = \"5 um\"\n", "case.toml:7:13: target.thickness: found a length (5 µm) without a density"},
      {"[target]\nmaterial = \"nitrogen\"\npressure = \"0 bar\"\nthickness = 1\n", "case.toml:7:12: target.pressure: found 0 Pa"},
      {"[target]\nmaterial = \"nitrogen\"\npressure = 1\nthickness = 1\n", "case.toml:7:12: target.pressure: found 1; accepted: a text of a number and one of the units Pa"},
      {"[target]\nelement = \"C\"\nthickness = -1\n", "case.toml:7:13: target.thickness: found -1; accepted: a thickness above 0 and at most 1e+04 mg/cm²"},
      {"[target]\nelement = \"C\"\nthickness = \"0.5 ug/cm2\"\n", "case.toml:7:13: target.thickness: found 0.5 µg/cm²; accepted: a thickness of at least the smallest step, 1 µg/cm²"},
      {"[[layer]]\nelement = \"C\"\nthickness = 1\n[[layer]]\nthickness = 1\n", "case.toml: layer[2].element: found nothing; accepted: what the target is made of"},
      {"[target]\nelement = \"C\"\nformula = \"CH2\"\nthickness = 1\n", "case.toml: target: found formula beside element"},
      {"[target]\nelement = \"C\"\nthickness = 1\n[[layer]]\nelement = \"C\"\nthickness = 1\n", "case.toml:6:11: target.element: found a target beside [[layer]] (case.toml:8:3: layer)"},
      {"[target]\nformula = \"N2\"\ndensity = 0.001\npressure = \"1 bar\"\nthickness = 1\n", "case.toml:8:12: target.pressure: found a pressure beside the density"},
      {"[target]\nelement = \"N\"\npressure = \"1 bar\"\nthickness = 1\n", "case.toml:7:12: target.pressure: found a pressure for element N"},
      {"[target]\nmass_fractions = {Co = 0.5, Cr = 0.5}\npressure = \"1 bar\"\nthickness = 1\n", "case.toml:7:12: target.pressure: found a pressure for a composition by mass fractions"},
      {"[target]\nmaterial = \"mylar\"\nmass = 9\nthickness = 1\n", "case.toml:7:8: target.mass: found a mass beside material"},
      {"[target]\nmaterial = \"unobtainium\"\nthickness = 1\n", "case.toml:6:12: target.material: found \"unobtainium\"; accepted: a material of the table"},
      {"[target]\nelement = \"C\"\nthickness = \"5 furlongs\"\n", "case.toml:7:13: target.thickness: found the text \"5 furlongs\"; accepted: a number in mg/cm²"},
      {"[[layer]]\nelement = \"C\"\nthickness = 1\n[[layer]]\nelement = \"Au\"\nthickness = 1\n[stopping]\npoints = [[19, 1], [20, 2]]\n",
       "case.toml:12:10: stopping.points: found a stopping line for a stack of 2 layers"},
      {"[target]\nformula = \"CH2\"\ndensity = 0.94\nthickness = 1\n[output]\nclassic = true\n",
       "case.toml:10:11: output.classic: found classic files for a target of several elements"},
  };
  for (const auto& [target, message] : cases) {
    // Tests the beginning only, so a row may leave out the longer list of what is accepted. The
    // streamed part, which resolves the text once more, is evaluated on failure alone.
    EXPECT_EQ(messageOf(target).rfind(message, 0), 0u) << messageOf(target) << "\n expected: " << message;
  }
}

// The built-in stopping of a compound adds its elements' by mass (Bragg's rule); a formula of one
// element stops as the element.
TEST(Targets, TheStoppingTargetIsTheElementsByMass) {
  const TargetInputs mylar = inputsOf("[target]\nmaterial = \"mylar\"\nthickness = 1\n").layers.at(0);
  const std::vector<TargetComponent> components = stoppingTarget(mylar);
  ASSERT_EQ(components.size(), 3u);
  // The components keep the order C, H, O of the elements, so the third one is oxygen.
  EXPECT_EQ(components[2].Z, 8);
  EXPECT_NEAR(components[0].massFraction + components[1].massFraction + components[2].massFraction, 1.0, 1e-12);
  const Ion krypton{36, 83.9};
  const auto compound = stoppingCase(krypton, components);
  ASSERT_TRUE(compound.has_value());
  // Sums mass fraction times stopping power over the elements for the same ion and energy. The
  // compound has to agree to one part in 1e9, which leaves room for rounding but for no correction
  // of the rule.
  double bragg = 0.0;
  for (const TargetComponent& component : components) {
    bragg += component.massFraction * stoppingPower(krypton, component.Z, 20.0)->total();
  }
  EXPECT_NEAR(stoppingPower(*compound, 20.0)->total(), bragg, 1e-9 * bragg);

  const TargetInputs carbon = inputsOf("[target]\nformula = \"C\"\nthickness = 1\n").layers.at(0);
  // Compared exactly: a formula of one element must have a mass fraction of 1 and add no rounding
  // of its own.
  EXPECT_EQ(stoppingPower(*stoppingCase(krypton, stoppingTarget(carbon)), 20.0)->total(),
            stoppingPower(krypton, 6, 20.0)->total());
}

TEST(Targets, LayersAreResolvedInOrderAndOptionsNameAnyForm) {
  const CaseInputs stack = inputsOf("[[layer]]\nmaterial = \"mylar\"\nthickness = \"2 um\"\n"
                                    "[[layer]]\nelement = \"Au\"\nthickness = 0.5\n");
  ASSERT_EQ(stack.layers.size(), 2u);
  EXPECT_EQ(stack.layers[0].name, "mylar");
  EXPECT_EQ(stack.layers[1].name, "Au");
  // The first thickness was given as a length, 2 µm at 1.40 g/cm³, about 0.28 mg/cm². The sum
  // works because both layers are already in mg/cm² when it is taken.
  EXPECT_EQ(totalThickness(stack), stack.layers[0].thickness + 0.5f);

  // Each layer with its own stopping line, inline or as a sub-table.
  const CaseInputs stopped = inputsOf("[[layer]]\nelement = \"C\"\nthickness = 1\n"
                                      "stopping = {points = [[15.0, 31.0], [25.0, 21.5]]}\n"
                                      "[[layer]]\nelement = \"Au\"\nthickness = 1\n"
                                      "[layer.stopping]\npoints = [[15.0, 15.0], [25.0, 11.5]]\n");
  EXPECT_EQ(stopped.stopping.model, StoppingModel::kBuiltin);  // the case's default, which no layer takes
  // The layer index counts from 0 here, while the messages further down call the same first layer
  // layer[1].
  EXPECT_EQ(layerStopping(stopped, 0).points, (std::vector<StoppingPoint>{{15.0f, 31.0f}, {25.0f, 21.5f}}));
  EXPECT_EQ(layerStopping(stopped, 1).points, (std::vector<StoppingPoint>{{15.0f, 15.0f}, {25.0f, 11.5f}}));
  // The second argument picks the layer: S1 is gold's 15.0, where the carbon layer would have
  // given 31.0.
  EXPECT_EQ(runParameters(stopped, 1).S1, 15.0f);
  EXPECT_EQ(messageOf("[[layer]]\nelement = \"C\"\nthickness = 1\nstopping = 3\n").rfind(
                "case.toml:8:12: layer[1].stopping: found 3", 0),
            0u);
  // The column points into the inline table: "stopping = {points = " takes 21 characters, so the
  // array starts in column 22. Both points have the energy 20, and no line can be drawn through
  // them.
  EXPECT_EQ(messageOf("[[layer]]\nelement = \"C\"\nthickness = 1\nstopping = {points = [[20, 1], [20, 2]]}\n")
                .rfind("case.toml:8:22: layer[1].stopping.points: found [[20, 1], [20, 2]]; accepted: two points that differ", 0),
            0u);

  // Letter case separates Co, the element cobalt, from CO, a formula, although "kr" is accepted
  // for krypton. A name that the table of materials has, such as N2, is taken as the material even
  // though it would also read as a formula.
  const std::pair<const char*, TargetForm> names[] = {
      {"Au", TargetForm::kElement}, {"79", TargetForm::kElement}, {"kr", TargetForm::kElement},
      {"mylar", TargetForm::kMaterial}, {"N2", TargetForm::kMaterial}, {"CO", TargetForm::kFormula},
      {"Co", TargetForm::kElement}, {"C10H8O4", TargetForm::kFormula}};
  for (const auto& [name, form] : names) {
    // A fresh TargetSettings for each name, so that a formula or material set for the name before
    // cannot decide the form of this one.
    TargetSettings target;
    putTargetName(Given<std::string>{name, "--target"}, target);
    // The form is read from which member was filled. An element is what remains when neither
    // formula nor material is set, which covers "79" as well as "Au".
    const TargetForm named = target.formula ? TargetForm::kFormula
                             : target.material ? TargetForm::kMaterial
                                               : TargetForm::kElement;
    EXPECT_EQ(named, form) << name;
  }
}

}  // namespace
